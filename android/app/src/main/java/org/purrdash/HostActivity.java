package org.purrdash;

import android.app.AlertDialog;
import android.os.Bundle;
import android.util.Log;

import org.libsdl.app.SDLActivity;

// The host activity: SDL's activity (the window, touches, the back key, sound, the
// life cycle, and the thread that runs SDL_main of libpurrdash.so) plus the host
// interface of the game.
//
// The game calls the public static void methods below by name and JNI signature, on
// SDL's thread; a method this class lacks is skipped. The native methods are the
// game's callbacks; they may be called from any thread (the game queues a call from
// another thread for the start of its next frame). This build has no ad network: each
// ad method says so in the log and answers as a host whose ad did not show.
public class HostActivity extends SDLActivity {
    private static final String TAG = "host";
    // The remote switches, answered at once (in time for the first main menu); a
    // remote-config fetch would answer them here.
    private static final int HOST_SWITCH = 1;
    private static final int SELF_SWITCH = 1;

    private static HostActivity current;
    private static final QuitQuestion quitQuestion = new QuitQuestion();

    @Override
    protected String[] getLibraries() {
        // The shared libraries the native build makes (apk_libraries in
        // jni/CMakeLists.txt), in dependency order: before API 23 the loader does not
        // load a library's dependencies itself. The last one is the library whose
        // SDL_main SDL calls.
        return new String[] {"c++_shared", "SDL2", "SDL2_mixer", "SDL2_ttf", "purrdash"};
    }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        current = this;
    }

    @Override
    protected void onDestroy() {
        super.onDestroy();
        // The game launches once per process: a finished game ends the process, so that
        // the next start is a fresh launch (every value the player earned is already in
        // the store).
        if (isFinishing()) System.exit(0);
    }

    private static void noAds(String method) { Log.i(TAG, method + ": no ad network in this build"); }

    // Runs an answer on the UI thread, as an ad network answers: the game then takes it
    // at the start of its next frame, after the call that asked has returned.
    private static void answerLater(Runnable answer) {
        HostActivity activity = current;
        if (activity != null) activity.runOnUiThread(answer);
    }

    public static void startGetSwitch() {
        getSwitch(HOST_SWITCH);
        getSelfSwitch(SELF_SWITCH);
    }
    public static void showBanner() { noAds("showBanner"); }
    public static void hideBanner() { noAds("hideBanner"); }
    public static void showInstl(int kind) { noAds("showInstl"); }
    public static void showGift() { noAds("showGift"); }
    public static void closeGift() { noAds("closeGift"); }
    public static void playVideo() { noAds("playVideo"); }   // no video, so no reward and no setPlay
    public static void showTip() { Log.i(TAG, "showTip: too few coins"); }
    // One question per press of the back key (QuitQuestion): the game asks twice.
    public static void exitGame() {
        final HostActivity activity = current;
        if (activity == null) {
            callExit();
            return;
        }
        if (!quitQuestion.ask()) return;
        activity.runOnUiThread(() -> {
            AlertDialog dialog = new AlertDialog.Builder(activity)
                    .setMessage("Quit Purrdash?")
                    .setPositiveButton("Quit", (d, which) -> callExit())
                    .setNegativeButton("Play on", null)
                    .create();
            dialog.setOnDismissListener(d -> quitQuestion.gone());
            try {
                dialog.show();
            } catch (RuntimeException e) {   // the activity is going: no window to ask in
                Log.w(TAG, "exitGame: the quit question could not be shown: " + e);
                quitQuestion.gone();
            }
        });
    }
    public static void showDead() { noAds("showDead"); }
    public static void closeDead() { noAds("closeDead"); }
    public static void showAd_1() {
        noAds("showAd_1");
        answerLater(() -> callCloseAd1(0));   // closed, nothing watched
    }
    public static void showAd_2() {
        noAds("showAd_2");
        answerLater(() -> callCloseAd2());    // closed without a revive: the run goes on to its end
    }
    public static void closeAd_2() { noAds("closeAd_2"); }

    public static native void getSwitch(int value);
    public static native void getSelfSwitch(int value);
    public static native void reward(int coins);
    public static native void isAllowShowInstl(int value);
    public static native void callCloseAd1(int value);
    public static native void callCloseAd2();
    public static native void setPlay();
    public static native void revive();
    public static native void callExit();
}
