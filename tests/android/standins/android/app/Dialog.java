// Stand-in for Android's class of this name (see android/content/Context.java).
package android.app;

import android.content.DialogInterface;

public class Dialog implements DialogInterface {
    public void show() {}
    public void dismiss() {}
    public void setOnDismissListener(DialogInterface.OnDismissListener listener) {}
}
