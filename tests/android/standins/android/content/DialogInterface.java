// Stand-in for Android's class of this name (see Context.java).
package android.content;

public interface DialogInterface {
    interface OnClickListener {
        void onClick(DialogInterface dialog, int which);
    }
    interface OnDismissListener {
        void onDismiss(DialogInterface dialog);
    }
    void dismiss();
}
