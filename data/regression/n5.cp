UTF-8


1 #5
//#TAGS
//#promotion
{
	Description: Regression corpus, mate in 5
	FEN: 8/P6P/k7/6K1/8/2P5/8/8
	Answer:  a7-a8Q
}

2 #5
//#TAGS
//#multi-key
//#promotion
{
	Description: Regression corpus, mate in 5
	FEN: 6Q1/5K1P/6P1/8/8/2k5/8/8
	Answer:  Kf7-e7, Kf7-e8, Kf7-f6, Kf7-f8, Qg8-a8, Qg8-b8, Qg8-c8, Qg8-d8, Qg8-e8, Qg8-g7, h7-h8Q
}

3 #5
//#TAGS
//#multi-key
//#promotion
{
	Description: Regression corpus, mate in 5
	FEN: 8/P1PP1p2/8/8/8/8/1K5k/8
	Answer:  a7-a8Q, c7-c8Q, d7-d8Q
}

4 #5
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 5
	FEN: 8/5k2/8/2Qp3K/8/8/8/8
	Answer:  Qc5-d6, Qc5:d5
}

5 #5
//#TAGS
//#multi-key
//#promotion
{
	Description: Regression corpus, mate in 5
	FEN: 8/2R1P3/1p6/8/5kp1/3K3B/8/8
	Answer:  Bh3:g4, Rc7-c4, e7-e8Q
}

6 #5
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 5
	FEN: 5k2/7R/8/8/8/8/2BN4/4K3
	Answer:  Bc2-f5, Bc2-g6
}

7 #5
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 5
	FEN: 4k3/7R/8/8/4N3/8/2B5/4K3
	Answer:  Bc2-b3, Ne4-c3, Ne4-c5, Ne4-f6, Ne4-g3, Ne4-g5, Rh7-b7
}

8 #5
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 5
	FEN: 1Q6/8/8/k7/8/6K1/8/8
	Answer:  Kg3-f2, Kg3-f3, Kg3-f4
}

9 #5
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 5
	FEN: 3Q4/8/kP6/6K1/8/8/8/8
	Answer:  Kg5-f4, Qd8-c7, Qd8-d6
}

10 #5
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 5
	FEN: 1R6/5B2/8/2P2K2/k7/8/8/8
	Answer:  Bf7-a2, Bf7-b3, Bf7-c4, Bf7-d5, Bf7-e6, Bf7-e8, Bf7-g6, Bf7-g8, Bf7-h5, Kf5-e4, Kf5-e5, Kf5-e6, Kf5-f4, Kf5-f6, Kf5-g4, Kf5-g5, Kf5-g6, Rb8-b1, Rb8-b3, Rb8-b6, Rb8-b7, c5-c6
}

11 #5
{
	Description: Regression corpus, mate in 5
	FEN: 8/6k1/3K4/8/RB6/8/8/8
	Answer:  Kd6-e6
}

12 #5
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 5
	FEN: 8/1k2K3/5Q2/8/p5p1/8/8/8
	Answer:  Ke7-d6, Ke7-d7, Qf6-c3, Qf6-d6
}

13 #5
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 5
	FEN: 6R1/8/8/3K4/7k/8/8/4N3
	Answer:  Kd5-e4, Kd5-e5, Kd5-e6, Ne1-g2, Rg8-g2
}

14 #5
{
	Description: Regression corpus, mate in 5
	FEN: 8/4k3/2K5/8/2R5/8/3P4/8
	Answer:  Rc4-f4
}

15 #5
{
	Description: Regression corpus, mate in 5
	FEN: 8/6k1/3K4/8/1R6/7N/8/8
	Answer:  Kd6-e6
}

16 #5
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 5
	FEN: 8/4K3/6k1/8/1R6/7N/8/8
	Answer:  Ke7-e6, Rb4-b5, Rb4-f4
}

17 #5
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 5
	FEN: 8/4K3/1k1P2Q1/8/8/8/8/8
	Answer:  Qg6-c2, Qg6-d3, Qg6-e4, Qg6-f5, Qg6-g1, Qg6-g4, Qg6-g5, Qg6-h5, d6-d7
}

18 #5
{
	Description: Regression corpus, mate in 5
	FEN: 4k3/2R5/8/5K2/8/8/8/8
	Answer:  Kf5-e6
}

19 #5
//#TAGS
//#en-passant
{
	Description: Regression corpus, mate in 5
	FEN: k7/6p1/8/7P/8/4R3/3K4/8
	Answer:  Re3-e7
}

20 #5
{
	Description: Regression corpus, no mate in 5
	FEN: 8/5KPP/6P1/8/8/8/3k4/8
}

21 #5
{
	Description: Regression corpus, no mate in 5
	FEN: 6k1/7R/8/8/8/8/3N4/3BK3
}

22 #5
{
	Description: Regression corpus, no mate in 5
	FEN: 3R4/5B2/8/2P2K2/8/k7/8/8
}

23 #5
{
	Description: Regression corpus, no mate in 5
	FEN: 5R2/8/8/3K4/8/7k/8/4N3
}

24 #5
{
	Description: Regression corpus, no mate in 5
	FEN: 7k/2K5/8/8/1R6/7N/8/8
}

25 #5
{
	Description: Regression corpus, no mate in 5
	FEN: 5k2/2R5/8/8/6K1/8/8/8
}

26 #5
{
	Description: Regression corpus, no mate in 5
	FEN: 5Nk1/8/3R4/8/7K/8/8/8
}

27 #5
{
	Description: Regression corpus, no mate in 5
	FEN: 8/8/8/2K5/8/B7/8/1k3B2
}

