// Resource identifiers shared by quorvane.rc and the program's C++ code.
#pragma once

// The program's icon. It must stay the first (lowest) icon group in the
// file: Explorer and the task bar show the first one.
#define IDI_QUORVANE 1
