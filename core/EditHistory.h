#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <deque>
#include <utility>
#include <vector>

class VelaProcessor;

// The edits the user makes in the editor, as the host and the undo keys see
// them. An edit spans one user action (a knob turn from press to release, a
// drag, a menu choice, a preset load, an A/B switch): each parameter it
// changes gets one host change gesture, begun before its first change and
// ended after the edit's last, and the whole edit becomes one step that undo
// takes back and redo makes again.
//
// A step keeps only what changed: the values of the parameters it wrote
// (before and after), the band routing and bypass texts when they changed,
// and the live A/B slot when it switched. The selection is a view of the
// bands, not part of the sound, so it is never recorded. Host automation
// and state restores go around the history and are never recorded; a
// restored state clears it.
//
// Message thread only; nothing here runs on the audio thread.
class EditHistory
{
public:
    static constexpr size_t kMaxSteps = 500;

    explicit EditHistory (VelaProcessor&);

    // Edits nest: an inner edit (a band move during a knob turn) joins the
    // outer one, whose description names the step.
    void beginEdit (const juce::String& description, const void* source = nullptr);
    void endEdit();
    bool isEditing() const noexcept { return depth > 0 && ! lingering; }

    // A mouse-wheel burst is one edit although every wheel step is an event of
    // its own: lingerEdit leaves the outermost edit open with its gestures,
    // beginEdit from the same source takes it up again, and endLingeringEdit
    // closes it when the burst is over. Any other edit, an undo or a redo
    // closes it first.
    void lingerEdit (const void* source);
    void endLingeringEdit (const void* source);

    // Writes a parameter, notifying the host. Inside an edit the first write to
    // each parameter begins its gesture; outside one (the renderer) it is a
    // plain write. A write of the value the parameter already has is skipped.
    void setValue (juce::RangedAudioParameter&, float normalised);
    void setPlainValue (juce::RangedAudioParameter&, float plain);
    // For an edit that replaces the whole state instead of writing parameters:
    // begins the gesture of every parameter the replacement by `state` will
    // change, before it changes.
    void touchParametersChangedBy (const juce::ValueTree& state);

    bool canUndo() const noexcept { return ! undoSteps.empty(); }
    bool canRedo() const noexcept { return ! redoSteps.empty(); }
    juce::String getUndoDescription() const;
    juce::String getRedoDescription() const;
    size_t getNumUndoSteps() const noexcept { return undoSteps.size(); }
    size_t getNumRedoSteps() const noexcept { return redoSteps.size(); }
    // Parameter values kept by all steps together, which grows with what the
    // edits changed rather than with the number of parameters.
    size_t getNumStoredChanges() const noexcept;

    // Each applies a whole step as one edit for the host; false when there is
    // nothing to apply or an edit is still open (a drag in progress).
    bool undo();
    bool redo();

    // Forgets every step. An edit still open goes on for the host but records
    // nothing.
    void clear();

private:
    struct Change
    {
        int index;
        float before, after;
    };

    // Absent texts stay absent: a void var means "not set".
    struct RoutingTexts
    {
        juce::var channel, bypass;
        bool operator== (const RoutingTexts& o) const { return channel == o.channel && bypass == o.bypass; }
    };

    struct Step
    {
        juce::String description;
        std::vector<Change> changes;
        bool routingChanged = false;
        RoutingTexts routingBefore, routingAfter;
        int slotBefore = 0, slotAfter = 0;
    };

    void touch (juce::RangedAudioParameter&);
    void openEdit (const juce::String& description);
    void closeEdit();
    void closeLingeringEdit();
    Step collectStep() const;
    void record (Step);
    bool applyAndMove (std::deque<Step>& from, std::deque<Step>& to, bool backwards);
    void apply (const Step&, bool backwards);
    RoutingTexts currentRouting() const;
    void writeRouting (const RoutingTexts&);
    bool isRecorded (const juce::RangedAudioParameter&) const;

    VelaProcessor& processor;

    int depth = 0;
    bool recording = true;
    bool lingering = false;
    const void* editSource = nullptr;
    juce::String openDescription;
    std::vector<std::pair<juce::RangedAudioParameter*, float>> touched; // with the value before the edit
    RoutingTexts routingAtBegin;
    int slotAtBegin = 0;

    std::deque<Step> undoSteps;
    std::deque<Step> redoSteps;

    JUCE_DECLARE_NON_COPYABLE (EditHistory)
};

// The name of an edit of one band, as the undo entries show it:
// "gain of band 60 (E5)".
juce::String describeBandEdit (const juce::String& what, int band);

// An edit that lasts as long as the scope: for actions made in one call.
class ScopedEdit
{
public:
    ScopedEdit (EditHistory& h, const juce::String& description) : history (h) { history.beginEdit (description); }
    ~ScopedEdit() { history.endEdit(); }

private:
    EditHistory& history;
    JUCE_DECLARE_NON_COPYABLE (ScopedEdit)
};
