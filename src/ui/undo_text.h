#pragma once
// The names of the level's undo steps as the Edit menu shows them after "Undo" and "Redo"
// ("painting", "Object 3 type", "adding Door 2").
#include "_map.h"
#include <QString>

// What a step did; empty for no step.
QString StepText(TStepName step);
