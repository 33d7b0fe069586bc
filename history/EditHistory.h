// The undo and redo history of the edits made to one graph. An edit is recorded as a step: every
// edge the graph gains or loses between BeginStep and EndStep, with its place in its list, so
// that undoing a step restores each list exactly, its order included, and redoing it repeats the
// step exactly. The history also knows whether the graph is still as it was last saved.
//
// Undo and redo cost the edges the step changed, each as much as the forward change did.
#pragma once

#include "ai/SparseGraph.h"

#include <vector>

class EditHistory
{
public:
    EditHistory() = default;
    ~EditHistory();
    EditHistory(const EditHistory&) = delete;
    EditHistory& operator=(const EditHistory&) = delete;

    // Starts recording the changes of graph. Steps do not nest: a step already open goes on.
    void BeginStep(SparseGraph& graph);
    // Stops recording. A step that changed nothing is dropped; any other becomes the step to undo
    // and drops what could be redone. nTag is kept with the step and handed back by Undo and Redo.
    void EndStep(int nTag);

    bool CanUndo() const { return m_nApplied > 0; }
    bool CanRedo() const { return m_nApplied < m_Steps.size(); }
    // Takes back the newest step done on graph, which must be the graph it was recorded on; false
    // when there is none. *pTag receives the step's tag.
    bool Undo(SparseGraph& graph, int* pTag = nullptr);
    // Does the newest step taken back once more; false when there is none.
    bool Redo(SparseGraph& graph, int* pTag = nullptr);

    // Forgets every step; the graph as it is now counts as saved. A step being recorded is
    // abandoned, so call it before the graph it records goes away.
    void Clear();
    // The graph as it is now counts as saved.
    void MarkSaved() { m_nSaved = static_cast<long long>(m_nApplied); }
    // Whether the graph differs from the state last saved (or cleared) by the steps between them.
    bool IsModified() const { return m_nSaved != static_cast<long long>(m_nApplied); }

private:
    struct Step
    {
        std::vector<EdgeChange> changes;
        int nTag = 0;
    };

    std::vector<Step> m_Steps;
    // Steps 0 to m_nApplied - 1 are done; the rest can be redone.
    std::size_t m_nApplied = 0;
    // How many steps were done when the graph was saved; -1 when that state can no longer be
    // reached by undo or redo.
    long long m_nSaved = 0;
    SparseGraph* m_pRecording = nullptr;
    std::vector<EdgeChange> m_Pending;
};
