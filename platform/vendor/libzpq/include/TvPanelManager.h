// Panel manager of libzpq: local and micro dimming and the local-dimming zone data.
#pragma once

#include "zpq_shapes.h"

#define ZPQ_PANEL_APPLY(X) \
    X(LocalDimming)        \
    X(MicroDimming)

class TvPanelManager {
public:
    static TvPanelManager* GetInstance();

    ZPQ_PANEL_APPLY(ZPQ_DECLARE_APPLY)

    int getLocalDimmingRow();
    int getLocalDimmingCol();
    // Fills rows x columns values, row by row.
    bool getLocalDimmingData(int* data);

private:
    TvPanelManager() = default;
};
