// The plug-in's one export as the host calls it: six integers that it ignores and the call
// context that it hands back to _parval.
#pragma once

using DrawSplineFunction = double (*)(int, int, int, int, int, int, void *callContext);
