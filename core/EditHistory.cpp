/*
 * Turns the editor's parameter writes into host change gestures and undoable steps. beginEdit and
 * endEdit nest by depth. Only the outermost begin opens an edit, which snapshots the routing texts
 * and the live A/B slot. Each parameter written during the edit is touched once, which saves its
 * value before the edit and begins its gesture. closeEdit ends the gestures newest first and
 * records a step holding only what differs. undo and redo replay a step as one host edit with
 * recording switched off, moving it between the two deques, while a lingering edit keeps a
 * mouse-wheel burst open across events.
 */
#include "core/EditHistory.h"

#include "core/VelaProcessor.h"

namespace
{
// Names of the routing texts in the state, and of the PARAM children, with their id and value
// properties, that a saved parameter tree holds.
const juce::Identifier kChannelKey ("bandChannel");
const juce::Identifier kBypassKey ("bandBypass");
const juce::Identifier kParamType ("PARAM");
const juce::Identifier kIdKey ("id");
const juce::Identifier kValueKey ("value");

// Writes are compared as plain values, so two normalised values that map to the same plain value
// count as no change.
float plainOf (const juce::RangedAudioParameter& p, float normalised)
{
    return p.convertFrom0to1 (normalised);
}
} // namespace

juce::String describeBandEdit (const juce::String& what, int band)
{
    const auto& table = VelaEngine::getBandTable();
    // A band outside the table is named "?"; for example, ("gain", 999) gives "gain of band 999
    // (?)".
    const auto name = band >= 0 && band < (int) table.size() ? juce::String (table[(size_t) band].name) : juce::String ("?");
    return what + " of band " + juce::String (band) + " (" + name + ")";
}

EditHistory::EditHistory (VelaProcessor& p) : processor (p) {}

//==============================================================================
void EditHistory::beginEdit (const juce::String& description, const void* source)
{
    // A lingering edit is resumed only by the same non-null source. Lingering is cleared, depth
    // stays at 1 and no new edit opens, so the burst keeps its first description. Any other begin
    // closes the lingering edit and opens a fresh one below.
    if (lingering)
    {
        if (source != nullptr && source == editSource)
        {
            lingering = false;
            return;
        }
        closeLingeringEdit();
    }

    // Only the outermost begin opens an edit and records its source; inner begins only raise the
    // depth.
    if (depth++ == 0)
    {
        openEdit (description);
        editSource = source;
    }
}

void EditHistory::endEdit()
{
    // An endEdit with nothing open is ignored. While lingering, depth stays at 1 and only
    // closeLingeringEdit can close the edit.
    if (depth == 0 || lingering)
        return;
    if (--depth == 0)
        closeEdit();
}

void EditHistory::lingerEdit (const void* source)
{
    // An edit lingers only when it is the single open level and the non-null source matches.
    // Otherwise this acts as a plain endEdit.
    if (depth == 1 && ! lingering && source != nullptr && source == editSource)
        lingering = true;
    else
        endEdit();
}

void EditHistory::endLingeringEdit (const void* source)
{
    if (lingering && source == editSource)
        closeLingeringEdit();
}

void EditHistory::closeLingeringEdit()
{
    if (! lingering)
        return;
    lingering = false;
    // Depth is forced to 0 because a lingering edit sits at depth 1 with no matching endEdit to
    // come.
    depth = 0;
    closeEdit();
}

void EditHistory::openEdit (const juce::String& description)
{
    openDescription = description;
    recording = true;
    touched.clear();
    // Routing and slot are snapshotted here so that collectStep can tell whether the edit changed
    // them.
    routingAtBegin = currentRouting();
    slotAtBegin = processor.currentAbSlot;
}

void EditHistory::closeEdit()
{
    // Newest first, so the host sees the gestures nest.
    for (auto it = touched.rbegin(); it != touched.rend(); ++it)
        it->first->endChangeGesture();

    if (recording)
        record (collectStep());

    touched.clear();
    // Recording is set back to true so an edit muted by clear() or apply() does not mute the next
    // one.
    recording = true;
    editSource = nullptr;
}

//==============================================================================
void EditHistory::touch (juce::RangedAudioParameter& p)
{
    // Each parameter is touched once per edit, keeping its first value. A knob moved 0.2 → 0.5 →
    // 0.3 records 0.2 → 0.3.
    for (const auto& t : touched)
        if (t.first == &p)
            return;
    // The before value is stored before the gesture begins and before setValue writes.
    touched.emplace_back (&p, p.getValue());
    p.beginChangeGesture();
}

void EditHistory::setValue (juce::RangedAudioParameter& p, float normalised)
{
    normalised = juce::jlimit (0.0f, 1.0f, normalised);
    // An unchanged plain value returns before any gesture or lingering close, so a repeated write
    // leaves no trace.
    if (plainOf (p, p.getValue()) == plainOf (p, normalised))
        return;
    closeLingeringEdit(); // a write of its own is no part of a wheel burst
    // Outside an edit there is no gesture and no touched entry, so the write is never recorded.
    if (depth > 0)
        touch (p);
    p.setValueNotifyingHost (normalised);
}

void EditHistory::setPlainValue (juce::RangedAudioParameter& p, float plain)
{
    setValue (p, p.convertTo0to1 (plain));
}

void EditHistory::touchParametersChangedBy (const juce::ValueTree& state)
{
    if (depth == 0)
        return;

    // The same test the parameter tree makes when it takes the new state over:
    // a parameter moves when its stored value (or, without one, its default)
    // differs from the value it has.
    for (const auto& child : state)
    {
        if (! child.hasType (kParamType))
            continue;
        auto* p = processor.parameters.getParameter (child.getProperty (kIdKey).toString());
        if (p == nullptr)
            continue;
        // A PARAM child without a value property targets the parameter's default, converted to
        // plain, to match the raw value it is compared with.
        const float target = child.getProperty (kValueKey, plainOf (*p, p->getDefaultValue()));
        if (target != processor.parameters.getRawParameterValue (p->paramID)->load())
            touch (*p);
    }
}

//==============================================================================
bool EditHistory::isRecorded (const juce::RangedAudioParameter& p) const
{
    // The selectedBand parameter still gets gestures but is never added to a step's changes.
    return p.paramID != "selectedBand";
}

EditHistory::RoutingTexts EditHistory::currentRouting() const
{
    const auto& state = processor.parameters.state;
    // An absent property reads as a void var and stays void, so "not set" is kept as such.
    return { state.getProperty (kChannelKey), state.getProperty (kBypassKey) };
}

void EditHistory::writeRouting (const RoutingTexts& texts)
{
    auto state = processor.parameters.state;
    for (const auto& [key, value] : { std::pair { kChannelKey, texts.channel }, std::pair { kBypassKey, texts.bypass } })
    {
        // Restoring a void var removes the property, bringing back a state without the text.
        // applyBandRoutingFromState then pushes every band's routing to the engines.
        if (value.isVoid())
            state.removeProperty (key, nullptr);
        else
            state.setProperty (key, value, nullptr);
    }
    processor.applyBandRoutingFromState();
}

EditHistory::Step EditHistory::collectStep() const
{
    Step step;
    step.description = openDescription;
    for (const auto& [p, before] : touched)
        if (isRecorded (*p) && p->getValue() != before)
            step.changes.push_back ({ p->getParameterIndex(), before, p->getValue() });

    step.routingBefore = routingAtBegin;
    step.routingAfter = currentRouting();
    step.routingChanged = ! (step.routingBefore == step.routingAfter);
    step.slotBefore = slotAtBegin;
    step.slotAfter = processor.currentAbSlot;
    return step;
}

void EditHistory::record (Step step)
{
    // An empty step is skipped entirely and leaves the redo list intact.
    if (step.changes.empty() && ! step.routingChanged && step.slotBefore == step.slotAfter)
        return;

    undoSteps.push_back (std::move (step));
    // Any new step makes redo impossible, so the redo list is cleared.
    redoSteps.clear();
    // Past 500 steps the oldest are dropped first.
    while (undoSteps.size() > kMaxSteps)
        undoSteps.pop_front();
}

//==============================================================================
juce::String EditHistory::getUndoDescription() const
{
    return undoSteps.empty() ? juce::String() : undoSteps.back().description;
}

juce::String EditHistory::getRedoDescription() const
{
    return redoSteps.empty() ? juce::String() : redoSteps.back().description;
}

size_t EditHistory::getNumStoredChanges() const noexcept
{
    size_t n = 0;
    // Counts only parameter changes; routing texts and slot switches are not included.
    for (const auto* steps : { &undoSteps, &redoSteps })
        for (const auto& s : *steps)
            n += s.changes.size();
    return n;
}

bool EditHistory::undo()
{
    return applyAndMove (undoSteps, redoSteps, true);
}

bool EditHistory::redo()
{
    return applyAndMove (redoSteps, undoSteps, false);
}

bool EditHistory::applyAndMove (std::deque<Step>& from, std::deque<Step>& to, bool backwards)
{
    closeLingeringEdit();
    // The lingering edit was closed just above, so a wheel burst never blocks undo, but a drag
    // still open does.
    if (from.empty() || depth > 0)
        return false;

    auto step = std::move (from.back());
    from.pop_back();
    apply (step, backwards);
    to.push_back (std::move (step));
    return true;
}

void EditHistory::apply (const Step& step, bool backwards)
{
    // One edit for the host, recorded nowhere: the step itself moves between
    // the two lists.
    depth = 1;
    openEdit (step.description);
    recording = false;

    // The slot switch first: it brings the slot's whole sound back, and the
    // recorded values below then find their parameters already there.
    const int slot = backwards ? step.slotBefore : step.slotAfter;
    // The switch happens only when that slot holds a state; an empty slot leaves the live slot as
    // it is. Touching first records each parameter's value before the replacement changes it.
    if (slot != processor.currentAbSlot && processor.abSlots[(size_t) slot].isValid())
    {
        touchParametersChangedBy (processor.abSlots[(size_t) slot]);
        processor.switchAbSlot (slot);
    }

    const auto& all = processor.getParameters();
    for (const auto& c : step.changes)
        if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (all[c.index]))
            setValue (*p, backwards ? c.before : c.after);

    if (step.routingChanged)
        writeRouting (backwards ? step.routingBefore : step.routingAfter);

    // Depth is cleared before closeEdit so the history is idle afterward; closeEdit ends this
    // replay's gestures.
    depth = 0;
    closeEdit();
}

void EditHistory::clear()
{
    undoSteps.clear();
    redoSteps.clear();
    // An open edit still ends its gestures at close, but with recording off collectStep and record
    // are skipped.
    if (depth > 0)
        recording = false;
}
