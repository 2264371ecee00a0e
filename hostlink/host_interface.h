// What crosses the boundary between the host and the library: the host's node class, the
// signatures of the host functions that the library calls, and the library's typed ways of calling
// them. All of them are cdecl (the platform default) and return double.
#pragma once

// The host's node class. The library only passes pointers to it along and never looks inside.
struct linkedlist;

// _parval(index, callContext): parameter `index` (counted from 1) of the current call.
using ParvalFunction = double (*)(int index, void *callContext);

// nodefunction(node, a1 .. a10): the node evaluated as a function of ten arguments.
using NodeFunction = double (*)(linkedlist *node, double a1, double a2, double a3, double a4,
                                double a5, double a6, double a7, double a8, double a9, double a10);

// The decorated overloads that the table binds; the library stores them and never calls them.
using SortTableByNodeFunction = double (*)(linkedlist *table, int column);
using SortTableByIndexFunction = double (*)(int table, int column);
using InsertProxyTaskFunction = int (*)(linkedlist *, unsigned int, unsigned int, linkedlist *);
using InsertProxyTaskAtFunction = int (*)(linkedlist *, unsigned int, unsigned int, linkedlist *,
                                          int, double, double, double, double);
using InsertProxyTaskPlainFunction = int (*)(linkedlist *, unsigned int, unsigned int);
using InsertProxyTaskRankedFunction = int (*)(linkedlist *, unsigned int, unsigned int, int,
                                              linkedlist *, double, double, double, double);
using InsertProxyTaskRankFunction = int (*)(linkedlist *, unsigned int, unsigned int, int);
using InsertProxyTaskRankPairFunction = int (*)(linkedlist *, unsigned int, unsigned int, int, int,
                                                double, double, double, double);
using ItemByNodeFunction = double (*)(linkedlist *node, int port);

// The host's _parval, as bound in its slot (row 653). Called without a test: a library whose
// binding failed is never left able to draw (see hostFunctionsBound).
ParvalFunction boundParval();

// The library's forwarder for the host's nodefunction: passes all eleven arguments and the result
// unchanged through the slot listed as importednodefunction (row 701).
double nodefunction(linkedlist *node, double a1, double a2, double a3, double a4, double a5,
                    double a6, double a7, double a8, double a9, double a10);

// True when the last run of the binder found every host function. Where the platform's loader
// cannot refuse a load, the plot checks it so that it never calls through a null slot.
bool hostFunctionsBound();
