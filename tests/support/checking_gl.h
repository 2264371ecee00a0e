// An OpenGL stand-in for tests that draw many times or on busy threads: it keeps counters instead
// of a record of every call, so its memory does not grow with the drawing, and it checks the call
// protocol that a real context enforces (begin/end pairs, the calls allowed between them, balanced
// matrix and attribute stacks). Linked in place of libGL, like the recording GL.
#pragma once

#include <cstdint>

struct CheckingGlCounts {
    int64_t calls;            // every entry point
    int64_t polygons;         // glBegin(GL_POLYGON)
    int64_t otherPrimitives;  // glBegin of any other primitive (the base plate, the axes)
    int64_t vertices;         // glVertex3d
    int64_t protocolErrors;   // calls that a real context would refuse or that unbalance a stack
    int matrixDepth;          // pushes less pops, now
    int attribDepth;
    int deepestMatrix;  // the most pushes outstanding at any moment
    int deepestAttrib;
    bool insideBegin;
};

// Forgets all counts.
void resetCheckingGl();

// The counts since the last reset. Read them on the thread that draws, or after it has stopped.
const CheckingGlCounts &checkingGlCounts();

// True when every call since the last reset kept the protocol and both stacks are back where they
// started, with at most one entry pushed at a time.
bool checkingGlClean();
