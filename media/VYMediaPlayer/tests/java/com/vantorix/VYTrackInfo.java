// One track of a player, as the library reports it.
package com.vantorix;

public class VYTrackInfo {
    public final int type;
    public final int index;
    public final String name;

    public VYTrackInfo(int type, int index, String name) {
        this.type = type;
        this.index = index;
        this.name = name;
    }
}
