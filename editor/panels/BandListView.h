#pragma once

#include "editor/panels/RefreshingBandView.h"

// The band list: one row per shaped band, shown in the list area instead of
// the four band knobs when the list style is chosen.
class BandListView : public RefreshingBandView
{
public:
    using RefreshingBandView::RefreshingBandView;
};
