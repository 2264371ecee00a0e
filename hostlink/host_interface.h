// What crosses the boundary between the host and the library: the host's node class and the
// signatures of the two host functions that the library calls. Both are cdecl (the platform
// default) and return double. The other bound functions are stored as untyped addresses.
#pragma once

// The host's node class. The library only passes pointers to it along and never looks inside.
struct linkedlist;

// _parval(index, callContext): parameter `index` (counted from 1) of the current call.
using ParvalFunction = double (*)(int index, void *callContext);

// nodefunction(node, a1 .. a10): the node evaluated as a function of ten arguments.
using NodeFunction = double (*)(linkedlist *node, double a1, double a2, double a3, double a4,
                                double a5, double a6, double a7, double a8, double a9, double a10);
