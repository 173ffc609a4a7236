UTF-8


1 #9 NOGLOBREG
{
	Description: Regression corpus, bare, mate in 9
	FEN: 8/8/2K5/R7/8/8/8/6k1 w - - 0 1
	Answer:  Ra5-a2
}

2 #8 NOGLOBREG
{
	Description: Regression corpus, bare, no mate in 8
	FEN: 8/8/2K5/R7/8/8/8/6k1 w - - 0 1
}

3 #10 NOGLOBREG
{
	Description: Regression corpus, bare, mate in 10
	FEN: 8/5R2/2K5/8/2k5/8/8/8 w - - 0 1
	Answer:  Rf7-d7
}

4 #9 NOGLOBREG
{
	Description: Regression corpus, bare, no mate in 9
	FEN: 8/5R2/2K5/8/2k5/8/8/8 w - - 0 1
}

5 #11 NOGLOBREG
{
	Description: Regression corpus, bare, mate in 11
	FEN: 5R2/3k1K2/8/8/8/8/8/8 w - - 0 1
	Answer:  Rf8-a8, Rf8-g8, Rf8-h8
}

6 #10 NOGLOBREG
{
	Description: Regression corpus, bare, no mate in 10
	FEN: 5R2/3k1K2/8/8/8/8/8/8 w - - 0 1
}

7 #9 NOGLOBREG
{
	Description: Regression corpus, bare, mate in 9
	FEN: 4R3/8/8/8/8/6k1/2K5/8 w - - 0 1
	Answer:  Re8-e4
}

8 #8 NOGLOBREG
{
	Description: Regression corpus, bare, no mate in 8
	FEN: 4R3/8/8/8/8/6k1/2K5/8 w - - 0 1
}

9 #10 NOGLOBREG
{
	Description: Regression corpus, bare, mate in 10
	FEN: 8/R4K2/8/8/8/8/8/4k3 w - - 0 1
	Answer:  Ra7-a2
}

10 #9 NOGLOBREG
{
	Description: Regression corpus, bare, no mate in 9
	FEN: 8/R4K2/8/8/8/8/8/4k3 w - - 0 1
}

11 #9 NOGLOBREG
{
	Description: Regression corpus, bare, mate in 9
	FEN: 8/5R2/2K5/8/8/8/2k5/8 w - - 0 1
	Answer:  Rf7-d7
}

12 #8 NOGLOBREG
{
	Description: Regression corpus, bare, no mate in 8
	FEN: 8/5R2/2K5/8/8/8/2k5/8 w - - 0 1
}

13 #10 NOGLOBREG
{
	Description: Regression corpus, bare, mate in 10
	FEN: 8/2R5/8/6k1/8/8/6K1/8 w - - 0 1
	Answer:  Rc7-f7
}

14 #9 NOGLOBREG
{
	Description: Regression corpus, bare, no mate in 9
	FEN: 8/2R5/8/6k1/8/8/6K1/8 w - - 0 1
}

15 #9 NOGLOBREG
{
	Description: Regression corpus, bare, mate in 9
	FEN: 8/8/1k6/8/8/8/8/5QK1 w - - 0 1
	Answer:  Kg1-f2, Kg1-g2, Kg1-h2, Qf1-c1, Qf1-c4, Qf1-d1, Qf1-d3, Qf1-e1, Qf1-e2, Qf1-f5, Qf1-f6, Qf1-f7, Qf1-f8, Qf1-h3
}

16 #8 NOGLOBREG
{
	Description: Regression corpus, bare, no mate in 8
	FEN: 8/8/1k6/8/8/8/8/5QK1 w - - 0 1
}

17 #10 NOGLOBREG
{
	Description: Regression corpus, bare, mate in 10
	FEN: 8/8/3k4/8/8/8/6Q1/7K w - - 0 1
	Answer:  Kh1-g1, Kh1-h2, Qg2-a2, Qg2-a8, Qg2-b2, Qg2-b7, Qg2-c2, Qg2-d2, Qg2-e2, Qg2-e4, Qg2-f1, Qg2-f2, Qg2-f3, Qg2-g1, Qg2-g3, Qg2-g4, Qg2-g5, Qg2-g6, Qg2-g7, Qg2-g8, Qg2-h2, Qg2-h3
}

18 #9 NOGLOBREG
{
	Description: Regression corpus, bare, no mate in 9
	FEN: 8/8/3k4/8/8/8/6Q1/7K w - - 0 1
}

19 #9 NOGLOBREG
{
	Description: Regression corpus, bare, mate in 9
	FEN: 8/5B2/6K1/8/8/6B1/8/7k w - - 0 1
	Answer:  Bf7-d5, Kg6-f5, Kg6-g5, Kg6-h5
}

20 #8 NOGLOBREG
{
	Description: Regression corpus, bare, no mate in 8
	FEN: 8/5B2/6K1/8/8/6B1/8/7k w - - 0 1
}

21 #9 NOGLOBREG
{
	Description: Regression corpus, bare, mate in 9
	FEN: 6Q1/8/1k6/8/8/8/1K6/2n5 w - - 0 1
	Answer:  Kb2:c1, Qg8-c4, Qg8-d8, Qg8-e6
}

22 #8 NOGLOBREG
{
	Description: Regression corpus, bare, no mate in 8
	FEN: 6Q1/8/1k6/8/8/8/1K6/2n5 w - - 0 1
}

