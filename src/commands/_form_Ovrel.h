#pragma once

// The about window under the name of its form.
#include "commands/about_window.h"
