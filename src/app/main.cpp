#include "board/chessboard.h"

#include <cstdio>

int main()
{
    std::printf("velmora: the program window is not built yet.\n");
    return 0;
}
