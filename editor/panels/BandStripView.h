#pragma once

#include "editor/panels/RefreshingBandView.h"

// The console strip: six slot columns plus the shaped bands, shown in the list
// area instead of the four band knobs when the strip style is chosen.
class BandStripView : public RefreshingBandView
{
public:
    using RefreshingBandView::RefreshingBandView;
};
