UTF-8


1 #6
{
	Description: Regression corpus, ffm, mate in 6
	FEN: k5n1/p3pnpb/Bp2qp2/5Qp1/PRP2P2/4P2P/K7/8
	Answer:  Qf5:e6
}

2 #6
{
	Description: Regression corpus, ffm, mate in 6
	FEN: k5n1/p3pnpb/Bp2qp2/5Qp1/PRP2P2/7P/K7/8
	Answer:  Qf5:e6
}

3 #6
{
	Description: Regression corpus, ffm, mate in 6
	FEN: k5n1/p3pnpb/Bp2qp2/5Qp1/1RP2P2/4P2P/K7/8
	Answer:  Qf5:e6
}

4 #6
{
	Description: Regression corpus, ffm, mate in 6
	FEN: k5n1/p3pnpb/Bp2qp2/5Qp1/PRP5/4P2P/K7/8
	Answer:  Qf5:e6
}

5 #6
{
	Description: Regression corpus, ffm, mate in 6
	FEN: k5n1/p3pnpb/Bp2qp2/5Qp1/PRP2P2/4P3/K7/8
	Answer:  Qf5:e6
}

6 #6
{
	Description: Regression corpus, ffm, mate in 6
	FEN: k5n1/p3pnpb/Bp2qp2/5Q2/PRP2P2/4P2P/K7/8
	Answer:  Qf5:e6
}

7 #6
{
	Description: Regression corpus, ffm, mate in 6
	FEN: k5n1/p3pn1b/Bp2qp2/5Qp1/PRP2P2/4P2P/K7/8
	Answer:  Qf5:e6
}

8 #6
{
	Description: Regression corpus, ffm, mate in 6
	FEN: k5n1/p3pnpb/Bp2qp2/5Qp1/PRP2P2/1K2P2P/8/8
	Answer:  Qf5:e6
}

9 #6
{
	Description: Regression corpus, ffm, no mate in 6
	FEN: 1nk5/R1pp2bp/8/PppQP3/3p1n2/1B2P3/6K1/8
}

10 #7
{
	Description: Regression corpus, ffm, mate in 7
	FEN: 1nk5/R1pp2bp/8/PppQP3/3p1n2/1B2P3/6K1/8
	Answer:  e3:f4
}

