//!default #3 AllSolutions
5 s#3 GUICHECK 2 THREADS 4^2 { FEN: 8/8/8/8/8/8/8/K6k A: Ka1-c2, 0-0 }
