// Stand-in for Android's class of this name (see android/content/Context.java).
package android.os;

public final class Bundle {}
