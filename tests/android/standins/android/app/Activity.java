// Stand-in for Android's class of this name (see android/content/Context.java).
package android.app;

import android.content.Context;
import android.os.Bundle;

public class Activity extends Context {
    protected void onCreate(Bundle savedInstanceState) {}
    protected void onDestroy() {}
    public boolean isFinishing() { return false; }
    public final void runOnUiThread(Runnable action) { action.run(); }
}
