UTF-8


1 #10
{
	Description: Regression corpus, a game position, mate in 10 (Stockfish: mate in 10, none in 9)
	FEN: 4kr2/4n3/pp2Q2p/3p2p1/8/P4P1N/P5PP/R1B1KB1R w KQ - 0 1
}

