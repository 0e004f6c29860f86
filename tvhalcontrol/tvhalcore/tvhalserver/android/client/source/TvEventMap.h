// The TV event code table: which notifications become which TV event, with which values.
#pragma once

#include <functional>
#include <vector>

#include "TvEvent.h"

namespace tvhal_agent {

using TvEventSink = std::function<void(const CTvEv&)>;
// Reads the current source from the server (the signal-info event carries it).
using SourceReader = std::function<int()>;

// Builds the TV event of notification `type` with `values` on the stack and passes it to `sink`.
// False, and nothing built, when the code has no event or the values do not fit it.
bool deliverTvEvent(int type, const std::vector<int>& values, const SourceReader& currentSource,
                    const TvEventSink& sink);

}  // namespace tvhal_agent
