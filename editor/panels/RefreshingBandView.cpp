#include "editor/panels/RefreshingBandView.h"

#include "core/HalcyonProcessor.h"
#include "style/StrataLookAndFeel.h"

namespace
{
constexpr double kBellAndNotchQ = 4.318;
constexpr double kWideQ = 0.707;

void setPlainNotifyingHost (HalcyonProcessor* processor, juce::RangedAudioParameter* p, float value)
{
    if (processor != nullptr && p != nullptr)
        processor->getEditHistory().setPlainValue (*p, value);
}
} // namespace

//==============================================================================
void RefreshingBandView::Item::showBand (int band)
{
    bandIndex = band;
    fetchParameters();
}

void RefreshingBandView::Item::fetchParameters()
{
    gainParam = qParam = slopeParam = nullptr;
    if (owner.processor == nullptr || bandIndex < 0)
        return;
    auto& tree = owner.processor->parameters;
    gainParam = tree.getParameter (HalcyonProcessor::getBandParamID (bandIndex));
    qParam = tree.getParameter (HalcyonProcessor::getBandQParamID (bandIndex));
    slopeParam = tree.getParameter (HalcyonProcessor::getBandSlopeParamID (bandIndex));
}

void RefreshingBandView::Item::setGain (float gainDb)
{
    setPlainNotifyingHost (owner.processor, gainParam, gainDb);
    if (auto* engine = owner.displayEngine())
        engine->setBandGain (bandIndex, gainDb);
}

void RefreshingBandView::Item::setQ (double q)
{
    setPlainNotifyingHost (owner.processor, qParam, (float) q);
    if (auto* engine = owner.displayEngine())
        engine->setBandQ (bandIndex, q);
}

void RefreshingBandView::Item::setSlope (float slope)
{
    setPlainNotifyingHost (owner.processor, slopeParam, slope);
    if (auto* engine = owner.displayEngine())
        engine->setBandSlope (bandIndex, slope);
}

bool RefreshingBandView::Item::cacheValues()
{
    const auto* engine = owner.displayEngine();
    if (engine == nullptr || bandIndex < 0)
        return false;

    const auto i = (size_t) bandIndex;
    const bool selected = owner.selectedBand() == bandIndex;
    const bool available = engine->isBandAvailable (bandIndex);
    if (engine->bandGainDb[i] == cachedGain && engine->bandQ[i] == cachedQ && engine->bandType[i] == cachedType
        && engine->bandSlope[i] == cachedSlope && bandIndex == cachedBand && selected == cachedSelected
        && available == cachedAvailable)
        return false;

    // A band above Nyquist stays editable (it is silent until a higher rate) but
    // shows faded, as its graph marker does.
    setAlpha (available ? 1.0f : StrataLookAndFeel::unavailableBandAlpha);
    cachedAvailable = available;

    cachedGain = engine->bandGainDb[i];
    cachedQ = engine->bandQ[i];
    cachedType = engine->bandType[i];
    cachedSlope = engine->bandSlope[i];
    cachedBand = bandIndex;
    cachedSelected = selected;
    return true;
}

//==============================================================================
RefreshingBandView::RefreshingBandView (HalcyonProcessor* p, StrataLookAndFeel* laf)
    : processor (p), lookAndFeel (laf)
{
    viewport.setViewedComponent (&content, false);
    for (auto* bar : { &viewport.getHorizontalScrollBar(), &viewport.getVerticalScrollBar() })
        bar->setColour (juce::ScrollBar::thumbColourId, juce::Colours::white.withAlpha (0.15f));
    addAndMakeVisible (viewport);
}

RefreshingBandView::~RefreshingBandView()
{
    stopTimer();
    endDragEdit();
}

bool RefreshingBandView::isShapedForViews (const StrataEngine& engine, int band)
{
    const auto i = (size_t) band;
    return engine.bandType[i] >= HighCut || std::abs (engine.bandGainDb[i]) > 0.05f;
}

StrataEngine* RefreshingBandView::displayEngine() const
{
    return processor != nullptr ? &processor->getDisplayEngine() : nullptr;
}

// The refresh timer runs only while the view is visible: a hidden view has
// nothing to follow, and its timer would wake the editor at rest.
void RefreshingBandView::visibilityChanged()
{
    if (isVisible())
    {
        startTimer (33);
        return;
    }
    stopTimer();
    userDragging = false;
    endDragEdit();
}

void RefreshingBandView::timerCallback()
{
    if (isShowing() && ! userDragging)
        refreshNow();
}

void RefreshingBandView::refreshNow()
{
    std::vector<int> bands;
    if (const auto* engine = displayEngine())
        for (int band = 0; band < kNumBands; ++band)
            if (isShapedForViews (*engine, band))
                bands.push_back (band);

    // The item being dragged must survive refreshes from elsewhere (a layout
    // change, say); the refresh after the drag regroups the items.
    if (! userDragging && (bands != shapedBands || items.size() != bands.size()))
    {
        shapedBands = std::move (bands);
        if (items.size() > shapedBands.size())
            items.resize (shapedBands.size());
        while (items.size() < shapedBands.size())
        {
            items.push_back (createItem());
            content.addAndMakeVisible (*items.back());
        }
        for (size_t i = 0; i < items.size(); ++i)
            items[i]->showBand (shapedBands[i]);
        layoutItems();
        repaint();
    }

    for (auto& item : items)
        if (item->bandIndex >= 0)
            item->pullValues();
}

void RefreshingBandView::beginValueDrag (const juce::String& editDescription)
{
    userDragging = true;
    if (processor == nullptr || dragEditOpen)
        return;
    processor->getEditHistory().beginEdit (editDescription);
    dragEditOpen = true;
}

void RefreshingBandView::endDragEdit()
{
    if (! dragEditOpen)
        return;
    dragEditOpen = false;
    processor->getEditHistory().endEdit();
}

void RefreshingBandView::finishDragAndRefreshSoon()
{
    userDragging = false;
    endDragEdit();
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<RefreshingBandView> (this)]
    {
        if (safe != nullptr && ! safe->userDragging)
            safe->refreshNow();
    });
}

//==============================================================================
void RefreshingBandView::applyTypeChoice (int band, int type)
{
    if (processor == nullptr || band < 0 || band >= kNumBands || type < Bell || type > AllPass)
        return;

    const double q = type == Bell || type == Notch ? kBellAndNotchQ : kWideQ;
    auto& tree = processor->parameters;
    const ScopedEdit edit (processor->getEditHistory(), describeBandEdit ("type", band));
    setPlainNotifyingHost (processor, tree.getParameter (HalcyonProcessor::getBandTypeParamID (band)), (float) type);
    setPlainNotifyingHost (processor, tree.getParameter (HalcyonProcessor::getBandQParamID (band)), (float) q);

    auto& engine = processor->getDisplayEngine();
    engine.setBandFilterType (band, type);
    engine.setBandQ (band, q);
    if (onBandEdited)
        onBandEdited (band);
}

std::function<void (int)> RefreshingBandView::typeMenuResultHandler (int band)
{
    return [safe = juce::Component::SafePointer<RefreshingBandView> (this), band] (int result)
    {
        if (safe != nullptr && result > 0)
        {
            safe->applyTypeChoice (band, result - 1);
            safe->refreshNow();
        }
    };
}

void RefreshingBandView::showTypeMenu (int band, juce::Rectangle<int> targetScreenArea)
{
    const auto* engine = displayEngine();
    if (engine == nullptr || band < 0 || band >= kNumBands)
        return;

    juce::PopupMenu menu;
    menu.setLookAndFeel (lookAndFeel);
    for (int type = Bell; type <= AllPass; ++type)
        menu.addItem (type + 1, StrataEngine::getFilterTypeName (type), true, engine->bandType[(size_t) band] == type);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (targetScreenArea), typeMenuResultHandler (band));
}

void RefreshingBandView::paintHint (juce::Graphics& g, const juce::String& text)
{
    if (lookAndFeel == nullptr)
        return;
    g.setFont (StrataLookAndFeel::fontFor (StrataLookAndFeel::getUiRegularTypeface(), 13.0f));
    g.setColour (lookAndFeel->dimTextColour);
    g.drawText (text, getLocalBounds(), juce::Justification::centred);
}
