UTF-8


1 #3
{
	Description: Regression corpus, full, mate in 3
	FEN: 4kb1r/2Qn1ppp/pr2bn2/2p5/2B1P3/4BN2/PPP2PPP/2KR3R w k - 0 1
	Answer:  Qc7-c8
}

2 #3
{
	Description: Regression corpus, full, mate in 3
	FEN: 1k2r1r1/2p1b1pp/p2p1n2/N3n3/2Q1PB2/8/PPP2P1P/2KR1R2 w - - 0 1
	Answer:  Qc4:a6
}

3 #3
//#TAGS
//#multi-key
{
	Description: Regression corpus, full, mate in 3
	FEN: r3k3/pbq3Rp/1p2pP2/3pB3/P6r/5B2/1P3P2/1NQ2RK1 w q - 0 1
	Answer:  Qc1:c7, Rg7-g8
}

4 #3
{
	Description: Regression corpus, full, mate in 3
	FEN: 3R4/8/B3p1pk/p3PpNp/2p4P/2P5/PrPK1PP1/7R w - - 0 1
	Answer:  Rd8-d7
}

5 #3
{
	Description: Regression corpus, full, no mate in 3
	FEN: rnbqkbnr/1p3ppp/p7/2pp4/2BQP3/2N1BN2/PPP2PPP/2KR3R w kq - 0 1
}

6 #3
{
	Description: Regression corpus, full, no mate in 3
	FEN: 1r2kb1r/1Q1n1ppp/p3bn2/2p5/2B1P3/4BN2/PPP2PPP/2KR3R w k - 0 1
}

7 #4
{
	Description: Regression corpus, full, mate in 4
	FEN: 5k2/1ppn4/3pp1Q1/7p/3PbP1B/1P4P1/P4P1P/2R1R1K1 w - - 0 1
	Answer:  Re1:e4
}

8 #4
{
	Description: Regression corpus, full, mate in 4
	FEN: 6k1/8/p4p2/1p1p1rp1/1Q1N4/PB4B1/P1P2PPP/1R1K3R w - - 0 1
	Answer:  Qb4-e7
}

9 #4
{
	Description: Regression corpus, full, mate in 4
	FEN: 3r2k1/3P3p/1p2qr1P/p1p1B1p1/6P1/4QN2/PP5R/R3KB2 w Q - 0 1
	Answer:  Qe3:g5
}

10 #4
{
	Description: Regression corpus, full, no mate in 4
	FEN: rn1qkbnr/1p3ppp/p3b3/2ppQ3/2B1P3/2N1BN2/PPP2PPP/2KR3R w kq - 0 1
}

11 #4
{
	Description: Regression corpus, full, no mate in 4
	FEN: r2qkbnr/1p1n1ppp/p3b3/2pNQ3/2B1P3/4BN2/PPP2PPP/2KR3R w kq - 0 1
}

12 #5
{
	Description: Regression corpus, full, mate in 5
	FEN: 2b2R2/pr2Q1p1/kp2p3/8/3pN3/3P2P1/PP4PP/R1B3K1 w - - 0 1
	Answer:  Qe7-a3
}

13 #5
{
	Description: Regression corpus, full, mate in 5
	FEN: r5k1/Q6r/N1p2pp1/4p2p/PBP4P/6P1/1PP2P1R/R3K3 w Q - 0 1
	Answer:  Qa7:a8
}

14 #5
{
	Description: Regression corpus, full, no mate in 5
	FEN: B3k1r1/3p1pp1/1p5p/pQ2p1b1/PnP2B2/7N/1P3PP1/R4K1R w - - 0 1
}

15 #5
{
	Description: Regression corpus, full, no mate in 5
	FEN: r1bnq2k/pp2r1p1/3b1nP1/2p1pP1p/P1B1N2Q/2PP4/1P5P/R1B2RK1 w - - 0 1
}

16 #6
//#TAGS
//#multi-key
{
	Description: Regression corpus, full, mate in 6
	FEN: B3k1r1/3p1pp1/1p5p/pQ2p1b1/PnP2B2/7N/1P3PP1/R4K1R w - - 0 1
	Answer:  Qb5:e5, Ra1-d1
}

