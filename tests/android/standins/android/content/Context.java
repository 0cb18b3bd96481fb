// Stand-in for Android's class of this name: only what HostActivity uses, with the
// signatures of Android's documentation, so that the activity compiles off a phone.
package android.content;

public abstract class Context {}
