// Minimal drawing surface: the window stand-in keeps its window id in mNativeObject.
package android.view;

public class Surface {
    private long mNativeObject;
}
