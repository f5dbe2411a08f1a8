/*
 * Keeps a scrolling set of band items in step with the processor's display designer and sends the
 * user's edits back through the band model inside edit-history edits. A 33 ms timer, running only
 * while the view is visible, calls refreshNow, which collects the shaped bands in index order,
 * grows or trims the subclass-built items to match, gives each its band and asks it to pull its
 * values; items compare against their cache, so unchanged bands are not repainted. A value drag
 * sets userDragging, which holds back both the timer refresh and the regrouping until
 * finishDragAndRefreshSoon. Menus run asynchronously and reach the view through a safe pointer, so
 * a result arriving after the view is deleted is ignored.
 */
#include "editor/panels/RefreshingBandView.h"

#include "core/VelaProcessor.h"
#include "style/VelaLookAndFeel.h"

namespace
{
constexpr double kWideQ = 0.707;
} // namespace

//==============================================================================
void RefreshingBandView::Item::showBand (int band)
{
    // Only the index changes here; cacheValues notices the switch because bandIndex then differs
    // from cachedBand.
    bandIndex = band;
}

void RefreshingBandView::Item::setGain (float gainDb)
{
    // Without a processor the write is dropped.
    if (owner.processor != nullptr)
        owner.processor->getBandModel().setGain (bandIndex, gainDb);
}

void RefreshingBandView::Item::setQ (double q)
{
    if (owner.processor != nullptr)
        owner.processor->getBandModel().setQ (bandIndex, q);
}

void RefreshingBandView::Item::setSlope (float slope)
{
    if (owner.processor != nullptr)
        owner.processor->getBandModel().setSlope (bandIndex, slope);
}

bool RefreshingBandView::Item::cacheValues()
{
    // Reads come from the display designer, while the setters above write to the band model.
    const auto* engine = owner.displayDesigner();
    if (engine == nullptr || bandIndex < 0)
        return false;

    const bool selected = owner.selectedBand() == bandIndex;
    const bool available = engine->isBandAvailable (bandIndex);
    const bool bypassed = engine->isBandBypassed (bandIndex);
    const int channel = engine->getBandChannel (bandIndex);
    // Each compared field is also stored below; a field compared but not stored would report a
    // change on every tick.
    if (engine->getBandGain (bandIndex) == cachedGain && engine->getBandQ (bandIndex) == cachedQ && engine->getBandType (bandIndex) == cachedType
        && engine->getBandSlope (bandIndex) == cachedSlope && bandIndex == cachedBand && selected == cachedSelected
        && available == cachedAvailable && bypassed == cachedBypassed && channel == cachedChannel)
        return false;

    // A band above Nyquist stays editable (it is silent until a higher rate) but
    // shows faded, as its graph marker does; a bypassed one shows dimmed.
    setAlpha ((available ? 1.0f : VelaLookAndFeel::unavailableBandAlpha)
              * (bypassed ? VelaLookAndFeel::bypassedBandAlpha : 1.0f));
    cachedAvailable = available;
    cachedBypassed = bypassed;
    cachedChannel = channel;

    // Stored only after the comparison, so the next call compares against these values.
    cachedGain = engine->getBandGain (bandIndex);
    cachedQ = engine->getBandQ (bandIndex);
    cachedType = engine->getBandType (bandIndex);
    cachedSlope = engine->getBandSlope (bandIndex);
    cachedBand = bandIndex;
    cachedSelected = selected;
    return true;
}

juce::String RefreshingBandView::Item::routingBadgeText (int channel)
{
    // Channel 0 (stereo) and any other value give an empty string, which makes paintRoutingBadge
    // draw nothing.
    return channel == 1 ? "M" : (channel == 2 ? "S" : "");
}

void RefreshingBandView::Item::paintRoutingBadge (juce::Graphics& g, juce::Point<float> centre) const
{
    const auto text = routingBadgeText (cachedChannel);
    if (text.isEmpty() || owner.lookAndFeel == nullptr)
        return;

    // An 11 x 11 box centred on the given point: accent at 22% alpha behind the letter in full
    // accent.
    const auto box = juce::Rectangle<float> (11.0f, 11.0f).withCentre (centre);
    g.setColour (owner.lookAndFeel->accentColour.withAlpha (0.22f));
    g.fillRoundedRectangle (box, 2.5f);
    g.setColour (owner.lookAndFeel->accentColour);
    g.setFont (VelaLookAndFeel::fontFor (VelaLookAndFeel::getUiMediumTypeface(), 8.5f));
    g.drawText (text, box, juce::Justification::centred, false);
}

//==============================================================================
RefreshingBandView::RefreshingBandView (VelaProcessor* p, VelaLookAndFeel* laf)
    : processor (p), lookAndFeel (laf)
{
    // false: the viewport does not own content, which is a member of this view.
    viewport.setViewedComponent (&content, false);
    for (auto* bar : { &viewport.getHorizontalScrollBar(), &viewport.getVerticalScrollBar() })
        bar->setColour (juce::ScrollBar::thumbColourId, juce::Colours::white.withAlpha (0.15f));
    addAndMakeVisible (viewport);
}

RefreshingBandView::~RefreshingBandView()
{
    // The timer stops first so no refresh runs during destruction; an open drag edit is closed so
    // the history is not left inside an edit.
    stopTimer();
    endDragEdit();
}

bool RefreshingBandView::isShapedForViews (const DisplayDesigner& engine, int band)
{
    // Gain is compared by magnitude: a Bell at -0.04 dB is not shown, one at -0.06 dB is.
    return engine.getBandType (band) >= HighCut || std::abs (engine.getBandGain (band)) > 0.05f;
}

DisplayDesigner* RefreshingBandView::displayDesigner() const
{
    return processor != nullptr ? &processor->getDisplayDesigner() : nullptr;
}

// The refresh timer runs only while the view is visible: a hidden view has
// nothing to follow, and its timer would wake the editor at rest.
void RefreshingBandView::visibilityChanged()
{
    if (isVisible())
    {
        // About 30 refreshes a second.
        startTimer (33);
        return;
    }
    stopTimer();
    // Cleared here because no release will reach a hidden view.
    userDragging = false;
    endDragEdit();
}

void RefreshingBandView::timerCallback()
{
    // isShowing also needs every parent visible, so a visible view inside a hidden parent does no
    // work.
    if (isShowing() && ! userDragging)
        refreshNow();
}

void RefreshingBandView::refreshNow()
{
    // Band indices ascend, so items always appear in band order.
    std::vector<int> bands;
    if (const auto* engine = displayDesigner())
        for (int band = 0; band < kNumBands; ++band)
            if (isShapedForViews (*engine, band))
                bands.push_back (band);

    // The item being dragged must survive refreshes from elsewhere (a layout
    // change, say); the refresh after the drag regroups the items.
    if (! userDragging && (bands != shapedBands || items.size() != bands.size()))
    {
        shapedBands = std::move (bands);
        // Trailing items are destroyed; the remaining ones are reused, possibly for other bands.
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
    // Set even without a processor, so refreshes pause for the drag either way.
    userDragging = true;
    // A second begin while a drag edit is open joins that edit instead of opening another.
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
    // The safe pointer becomes null if the view is deleted first; a new drag started before the
    // message arrives skips the refresh.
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

    // Choosing a HighCut gives Q 0.707; choosing Bell or Notch gives the model's default Q.
    const double q = type == Bell || type == Notch ? BandSettings::kDefaultQ : kWideQ;
    // Type and Q change inside one edit, so they are undone together.
    const ScopedEdit edit (processor->getEditHistory(), describeBandEdit ("type", band));
    auto& model = processor->getBandModel();
    model.setType (band, type);
    model.setQ (band, q);
    if (onBandEdited)
        onBandEdited (band);
}

std::function<void (int)> RefreshingBandView::typeMenuResultHandler (int band)
{
    // The band is captured by value, so the result applies to the band the menu was opened for.
    return [safe = juce::Component::SafePointer<RefreshingBandView> (this), band] (int result)
    {
        // 0 means the menu was dismissed; ids are type + 1, so the subtraction gives back the
        // type.
        if (safe != nullptr && result > 0)
        {
            safe->applyTypeChoice (band, result - 1);
            safe->refreshNow();
        }
    };
}

void RefreshingBandView::showTypeMenu (int band, juce::Rectangle<int> targetScreenArea)
{
    const auto* engine = displayDesigner();
    if (engine == nullptr || band < 0 || band >= kNumBands)
        return;

    juce::PopupMenu menu;
    menu.setLookAndFeel (lookAndFeel);
    for (int type = Bell; type <= AllPass; ++type)
        menu.addItem (type + 1, VelaEngine::getFilterTypeName (type), true, engine->getBandType (band) == type);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (targetScreenArea), typeMenuResultHandler (band));
}

juce::PopupMenu RefreshingBandView::createBandMenu (int band) const
{
    juce::PopupMenu menu;
    if (processor == nullptr || band < 0 || band >= kNumBands)
        return menu;

    // A copy of the band's settings, read once to tick bypass and the one matching routing item.
    const auto settings = processor->getBandModel().get (band);
    menu.setLookAndFeel (lookAndFeel);
    menu.addItem (bypassItem, "Bypass band", true, settings.bypassed);
    menu.addSeparator();
    menu.addItem (stereoItem, "Stereo", true, settings.channel == 0);
    menu.addItem (midItem, "Mid only", true, settings.channel == 1);
    menu.addItem (sideItem, "Side only", true, settings.channel == 2);
    menu.addSeparator();
    menu.addItem (resetItem, "Reset band");
    return menu;
}

void RefreshingBandView::applyBandMenuChoice (int band, int item)
{
    if (processor == nullptr || band < 0 || band >= kNumBands || item < bypassItem || item > resetItem)
        return;

    auto& model = processor->getBandModel();
    const auto settings = model.get (band);
    {
        // Indexed by item id; entry 0 is never used because ids start at 1.
        static const char* const edits[] = { "", "bypass", "routing", "routing", "routing", "reset" };
        const ScopedEdit edit (processor->getEditHistory(), describeBandEdit (edits[item], band));
        if (item == bypassItem)
            model.setBypassed (band, ! settings.bypassed);
        else if (item == resetItem)
            model.reset (band);
        else
            model.setChannel (band, item - stereoItem);
    }
    // The edit's scope has closed before the callback and the refresh run.
    if (onBandEdited)
        onBandEdited (band);
    refreshNow();
}

void RefreshingBandView::showBandMenu (int band, juce::Rectangle<int> targetScreenArea)
{
    if (processor == nullptr || band < 0 || band >= kNumBands)
        return;
    createBandMenu (band).showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (targetScreenArea),
                                         [safe = juce::Component::SafePointer<RefreshingBandView> (this), band] (int result)
                                         {
                                             // A dismissed menu returns 0 and changes nothing.
                                             if (safe != nullptr && result > 0)
                                                 safe->applyBandMenuChoice (band, result);
                                         });
}

void RefreshingBandView::paintHint (juce::Graphics& g, const juce::String& text)
{
    if (lookAndFeel == nullptr)
        return;
    g.setFont (VelaLookAndFeel::fontFor (VelaLookAndFeel::getUiRegularTypeface(), 13.0f));
    g.setColour (lookAndFeel->dimTextColour);
    g.drawText (text, getLocalBounds(), juce::Justification::centred);
}
