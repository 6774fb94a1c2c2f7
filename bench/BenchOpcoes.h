#pragma once
// What every benchmark takes from its command line and does before it makes
// its application object.

namespace bench {

// "--rapido": the small run CI makes of every benchmark (a few dozen rows,
// one round), which proves it still runs and checks no ratio. Without it,
// the full size.
bool Rapido(int argc, char** argv);

// A benchmark never shows a window: it makes its GUI application on the
// offscreen platform, unless the caller chose one, so it runs without a display.
void SemTela();

}
