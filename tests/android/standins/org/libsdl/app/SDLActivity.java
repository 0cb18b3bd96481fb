// Stand-in for SDL 2.26's activity (its Java side, android-project/app/src/main/java):
// what HostActivity overrides, with SDL's signatures (see android/content/Context.java).
package org.libsdl.app;

import android.app.Activity;
import android.os.Bundle;

public class SDLActivity extends Activity {
    protected String[] getLibraries() { return new String[] {"SDL2", "main"}; }
    @Override
    protected void onCreate(Bundle savedInstanceState) {}
    @Override
    protected void onDestroy() {}
}
