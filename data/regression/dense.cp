UTF-8


1 #3
//#TAGS
//#multi-key
{
	Description: Regression corpus, dense, mate in 3
	FEN: 2r2k2/2n2B2/5Q2/P1R2p1P/2P3P1/1p6/3b1Kb1/1N5B
	Answer:  Bf7-d5, Bf7-e6, Bf7-g6
}

2 #3
//#TAGS
//#multi-key
{
	Description: Regression corpus, dense, mate in 3
	FEN: 8/Bp1p2p1/1P4PQ/pnp2N2/P1P3k1/2pK4/2P5/5N2
	Answer:  Nf1-e3, Nf5-e3
}

3 #3
{
	Description: Regression corpus, dense, mate in 3
	FEN: 7K/2p1R3/2P5/pp3k2/PPp1N1p1/pn2pbP1/4P3/3R3B
	Answer:  Rd1-d5
}

4 #3
{
	Description: Regression corpus, dense, mate in 3
	FEN: 2Q4R/1K1P1p2/3N1P1p/1p4pP/1P1p1pP1/3Pp3/k7/8
	Answer:  Qc8-c2
}

5 #3
//#TAGS
//#multi-key
{
	Description: Regression corpus, dense, mate in 3
	FEN: 1b3R2/1p6/pP2p1pp/P2QP1PP/K2b4/p7/P7/3kN1N1
	Answer:  Qd5-b3, Qd5-c4, Qd5-e4
}

6 #3
//#TAGS
//#multi-key
{
	Description: Regression corpus, dense, mate in 3
	FEN: k7/4p3/2K1P1Q1/p1n1B1p1/P1Pp2P1/1NpPp3/2P1p3/4b3
	Answer:  Nb3:c5, Qg6-e8, Qg6-g8
}

7 #3
{
	Description: Regression corpus, dense, mate in 3
	FEN: n1k5/4p2p/1Pp1P1pp/2P3PP/5p2/2K2P2/3Q4/8
	Answer:  Qd2-d7
}

8 #3
{
	Description: Regression corpus, dense, mate in 3
	FEN: 8/1p2R2p/1PP4P/1K1p3k/2pQ1p2/b1P2P2/4p3/4B2r
	Answer:  Qd4-e5
}

9 #3
{
	Description: Regression corpus, dense, mate in 3
	FEN: 2B5/4P3/p4p1K/P4P2/4k1p1/Np1pnNPB/1P1P4/8
	Answer:  Bc8-b7
}

10 #3
{
	Description: Regression corpus, dense, mate in 3
	FEN: 2n1B3/1K2P1Pp/4Pp2/4rk1p/3p1NR1/1p6/Q2b1Np1/R7
	Answer:  Qa2-b1
}

11 #3
{
	Description: Regression corpus, dense, no mate in 3
	FEN: 8/6p1/2pK2P1/p1Pp4/PB1P1k2/5p2/3p1P2/1Q6
}

12 #3
{
	Description: Regression corpus, dense, no mate in 3
	FEN: 8/k4K2/P5R1/2p2p2/5P1p/1pppP2P/NPPP4/8
}

13 #3
{
	Description: Regression corpus, dense, no mate in 3
	FEN: 1k5K/3r2PP/RN6/6pp/1r6/3Q2bq/1Pp2B2/8
}

14 #3
{
	Description: Regression corpus, dense, no mate in 3
	FEN: 6k1/1p5p/1P1K3P/4p1pN/4P1R1/6p1/6P1/5B2
}

15 #4
//#TAGS
//#multi-key
{
	Description: Regression corpus, dense, mate in 4
	FEN: 8/6p1/2pK2P1/p1Pp4/PB1P1k2/5p2/3p1P2/1Q6
	Answer:  Bb4:d2, Kd6-e6
}

16 #4
{
	Description: Regression corpus, dense, mate in 4
	FEN: 8/k4K2/P5R1/2p2p2/5P1p/1pppP2P/NPPP4/8
	Answer:  Na2:c3
}

17 #4
//#TAGS
//#promotion
{
	Description: Regression corpus, dense, mate in 4
	FEN: 1k5K/3r2PP/RN6/6pp/1r6/3Q2bq/1Pp2B2/8
	Answer:  g7-g8Q
}

18 #4
//#TAGS
//#multi-key
{
	Description: Regression corpus, dense, mate in 4
	FEN: 6k1/1p5p/1P1K3P/4p1pN/4P1R1/6p1/6P1/5B2
	Answer:  Bf1-c4, Kd6-e6, Kd6-e7, Rg4:g3, Rg4:g5
}

19 #4
//#TAGS
//#multi-key
{
	Description: Regression corpus, dense, mate in 4
	FEN: 5B2/3K2p1/6P1/p5Qp/P3p3/2BpP1p1/R2P2Pk/8
	Answer:  Qg5-f4, Qg5-f5, Ra2-a1
}

20 #4
{
	Description: Regression corpus, dense, mate in 4
	FEN: k3bK2/8/b4N2/p3P3/1Q2rP2/1P1B4/4pR2/3R4
	Answer:  Bd3:e4
}

21 #4
//#TAGS
//#multi-key
{
	Description: Regression corpus, dense, mate in 4
	FEN: K1B5/3r2p1/3pQ1P1/3P3k/7p/p3pp1P/P2RP3/8
	Answer:  Qe6-f5, Rd2-d4
}

22 #4
//#TAGS
//#promotion
{
	Description: Regression corpus, dense, mate in 4
	FEN: 7k/1b1rP1p1/5P2/4p2K/3p4/3RP3/2B2NP1/Qb6
	Answer:  e7-e8Q
}

23 #4
{
	Description: Regression corpus, dense, mate in 4
	FEN: 1N1k4/4p3/2P1P2K/1pR5/rP2B2p/b1pB2pP/2P3P1/8
	Answer:  c6-c7
}

24 #4
{
	Description: Regression corpus, dense, no mate in 4
	FEN: 8/4p3/4Pp2/1k3P1p/p5BP/P1R2Rp1/3K4/8
}

25 #4
{
	Description: Regression corpus, dense, no mate in 4
	FEN: 8/1p6/NPk5/4Kpp1/1Bp2PP1/R1Pp3n/3P1pR1/6r1
}

26 #4
{
	Description: Regression corpus, dense, no mate in 4
	FEN: 1n5B/5P2/b5k1/5p2/5P1p/2pp2pP/1N1P2Pr/6K1
}

27 #4
{
	Description: Regression corpus, dense, no mate in 4
	FEN: N7/k3Kp2/3N1pp1/2p2PP1/2Pb3p/6RP/5B1B/8
}

28 #5
{
	Description: Regression corpus, dense, mate in 5
	FEN: 8/4p3/4Pp2/1k3P1p/p5BP/P1R2Rp1/3K4/8
	Answer:  Rf3-f1
}

29 #5
{
	Description: Regression corpus, dense, mate in 5
	FEN: 8/1p6/NPk5/4Kpp1/1Bp2PP1/R1Pp3n/3P1pR1/6r1
	Answer:  Na6-b8
}

30 #5
//#TAGS
//#promotion
{
	Description: Regression corpus, dense, mate in 5
	FEN: 1n5B/5P2/b5k1/5p2/5P1p/2pp2pP/1N1P2Pr/6K1
	Answer:  f7-f8Q
}

31 #5
//#TAGS
//#multi-key
{
	Description: Regression corpus, dense, mate in 5
	FEN: N7/k3Kp2/3N1pp1/2p2PP1/2Pb3p/6RP/5B1B/8
	Answer:  Rg3-a3, Rg3-b3
}

32 #5
{
	Description: Regression corpus, dense, mate in 5
	FEN: 6K1/1B2p3/1P1pP3/1QpP4/2P3k1/1p4p1/1P1p2P1/2B5
	Answer:  Bc1:d2
}

33 #5
//#TAGS
//#multi-key
{
	Description: Regression corpus, dense, mate in 5
	FEN: 8/3B3k/p2p4/P2P1p1K/6BR/5p1p/5P1P/8
	Answer:  Bd7-e6, Kh5-g5
}

34 #5
{
	Description: Regression corpus, dense, no mate in 5
	FEN: 7k/1N4p1/B2p2P1/2pP4/4p2p/2p1P2P/P1P5/K7
}

35 #5
{
	Description: Regression corpus, dense, no mate in 5
	FEN: 2K4N/1p1P4/1Pp3p1/2P1k1P1/3p1R2/3P4/2b5/8
}

36 #5
{
	Description: Regression corpus, dense, no mate in 5
	FEN: 8/1p2pQp1/1P5p/4pp1P/k1ppP3/2PP4/6K1/1Nr5
}

37 #6
//#TAGS
//#multi-key
{
	Description: Regression corpus, dense, mate in 6
	FEN: 7k/1N4p1/B2p2P1/2pP4/4p2p/2p1P2P/P1P5/K7
	Answer:  Ba6-b5, Nb7:d6
}

38 #6
//#TAGS
//#multi-key
{
	Description: Regression corpus, dense, mate in 6
	FEN: 2K4N/1p1P4/1Pp3p1/2P1k1P1/3p1R2/3P4/2b5/8
	Answer:  Nh8:g6, Rf4-e4, Rf4-h4
}

39 #6
//#TAGS
//#en-passant
{
	Description: Regression corpus, dense, mate in 6
	FEN: 8/1p2pQp1/1P5p/4pp1P/k1ppP3/2PP4/6K1/1Nr5
	Answer:  Qf7:c4
}

40 #6
//#TAGS
//#en-passant
{
	Description: Regression corpus, dense, mate in 6
	FEN: 8/K1N1r1pQ/p1k2p2/P2p1P2/p2P4/1B5B/1P6/8
	Answer:  Bb3:a4
}

41 #6
{
	Description: Regression corpus, dense, no mate in 6
	FEN: 8/6k1/P2p4/Rp1Pp3/1P2P1p1/2p3P1/2P5/1K1n4
}

42 #7
{
	Description: Regression corpus, dense, mate in 7
	FEN: 8/6k1/P2p4/Rp1Pp3/1P2P1p1/2p3P1/2P5/1K1n4
	Answer:  a6-a7
}

43 #7
{
	Description: Regression corpus, dense, no mate in 7
	FEN: 2k5/8/4p1P1/1N1pPp2/1p1P1P1K/1P4p1/1p4P1/8
}

