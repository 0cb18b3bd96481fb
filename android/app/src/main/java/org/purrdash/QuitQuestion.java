package org.purrdash;

// Whether the host asks "Quit Purrdash?" now: one question per press of the back key.
// The game calls exitGame twice for one press on the main menu (two of its listeners
// hear the key), so a call while the question is up does nothing; once it has gone
// (Quit, Play on, or dismissed) the next press asks again. Plain Java, no Android:
// HostActivity uses it, the JVM test drives it through the recording host.
public final class QuitQuestion {
    private boolean showing;

    // True if the question is to be shown now: the caller shows it, and calls gone()
    // when it is answered or dismissed. False while one is up.
    public synchronized boolean ask() {
        if (showing) return false;
        showing = true;
        return true;
    }

    // The question is no longer up (answered, dismissed, or it could not be shown).
    public synchronized void gone() { showing = false; }

    public synchronized boolean isShowing() { return showing; }
}
