UTF-8


1 #2
//#TAGS
//#game finish
{
	Description: P. Morphy - Duke Karl of Brunswick and Count Isouard, Paris 1858, after 15...Nxd7
	FEN: 4kb1r/p2n1ppp/4q3/4p1B1/4P3/1Q6/PPP2PPP/2KR4
	Answer:  Qb3-b8
}

2 #2
//#TAGS
//#game finish
{
	Description: Legall de Kermeur - Saint Brie, Paris 1750, after 5...Bxd1
	FEN: rn1qkbnr/ppp2p1p/3p2p1/4N3/2B1P3/2N5/PPPP1PPP/R1BbK2R
	Answer:  Bc4:f7
}

3 #2
//#TAGS
//#mating pattern
{
	Description: Anastasia's mate
	FEN: r4r1k/pp2Nppp/8/7Q/8/3R4/PP3PPP/6K1
	Answer:  Qh5:h7
}

4 #2
//#TAGS
//#miniature
//#quiet key
{
	Description: Queen, bishop and knight
	FEN: 2k5/8/P7/2K4N/5Q2/8/4B3/8
	Answer:  Kc5-c6
}

5 #3
//#TAGS
//#game finish
{
	Description: R. Reti - S. Tartakower, Vienna 1910, after 8...Nxe4
	FEN: rnb1kb1r/pp3ppp/2p5/4q3/4n3/3Q4/PPPB1PPP/2KR1BNR
	Answer:  Qd3-d8
}

6 #3
//#TAGS
//#game finish
{
	Description: A. Anderssen - L. Kieseritzky, London 1851 (the Immortal Game), after 20...Na6
	FEN: r1b1k1nr/p2p1ppp/n2B4/1p1NPN1P/6P1/3P1Q2/P1P1K3/q5b1
	Answer:  Nf5:g7
}

7 #3
//#TAGS
//#miniature
//#quiet key
{
	Description: Rook and pawn against the bare king
	FEN: 8/k7/8/2K5/8/8/2P5/1R6
	Answer:  Kc5-c6
}

8 #4
//#TAGS
//#mating pattern
{
	Description: Philidor's legacy: the smothered mate
	FEN: 4r2k/pp4pp/8/6N1/8/1Q6/PP3PPP/6K1
	Answer:  Ng5-f7
}

9 #4
//#TAGS
//#miniature
//#quiet key
{
	Description: Rook and two pawns
	FEN: 6k1/8/1K6/P7/2R5/6P1/8/8
	Answer:  Rc4-c7
}

10 #5
//#TAGS
//#game finish
{
	Description: Ed. Lasker - G. A. Thomas, London 1912, after 12...Kh6
	FEN: rn3r2/pbppq1p1/1p2pN1k/4N3/3P4/3B4/PPP2PPP/R3K2R
	Answer:  Ne5-g4
}

11 #5
//#TAGS
//#miniature
//#promotion
{
	Description: The pawn promotes quietly
	FEN: 8/K2P4/8/8/6R1/7p/k6p/8
	Answer:  d7-d8Q
}

12 #6
//#TAGS
//#game finish
{
	Description: Ed. Lasker - G. A. Thomas, London 1912, after 11...Kxh7
	FEN: rn3r2/pbppq1pk/1p2pb2/4N3/3PN3/3B4/PPP2PPP/R3K2R
	Answer:  Ne4:f6
}
