#pragma once
// Script objects own each other through shared pointers, so a cycle among them (`o.self = o`, a
// function kept in the activation it closes over, a snapshot's clone of either) never frees
// itself. Every object is noted here when it is made; a collection finds the objects that only
// other noted objects still hold (nothing outside the object graph: no clip's variables, no
// snapshot, no running script, no value on the C++ side) and empties them, which frees them.
//
// Call collections only between scripts (the stage does, at a tick when enough objects were
// made since the last one, and when it goes). Objects are noted per thread; make, use and
// collect them on one thread (the GUI thread).

#include <cstddef>

#include "media/swf/SwfScriptValue.h"

void NoteScriptObject(const SwfObjectPtr& object);

// True once enough objects were made since the last collection for one to pay off: as many as
// were alive after it, and at least a few thousand.
bool ScriptCollectionDue();

// Empties every noted object nothing outside the noted objects reaches; returns how many.
std::size_t CollectScriptCycles();

// Collects when it goes, so that what its owner's members held is freed after them: declare it
// first among the members.
class SwfScriptCycleSweep {
  public:
    SwfScriptCycleSweep() = default;
    SwfScriptCycleSweep(const SwfScriptCycleSweep&) = delete;
    SwfScriptCycleSweep& operator=(const SwfScriptCycleSweep&) = delete;
    ~SwfScriptCycleSweep() { CollectScriptCycles(); }
};
