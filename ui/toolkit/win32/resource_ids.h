#pragma once

// Resource numbers of the built-in pictures, shared by the resource script
// (assets/windows/program.rc.in) and the code that loads them: plain
// macros, as the resource compiler reads them.

#define ZARNIK_PROGRAM_ICON 1  // the first icon group, which Explorer shows
#define ZARNIK_LINK_POINTER 2
#define ZARNIK_BANNER_GIF 3
// The banner drawn at 1.25, 1.5 and 2 times.
#define ZARNIK_BANNER_GIF_125 4
#define ZARNIK_BANNER_GIF_150 5
#define ZARNIK_BANNER_GIF_200 6
