UTF-8


1 #4
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 4
	FEN: 3Q4/8/8/5K2/8/8/7k/8
	Answer:  Kf5-f4, Kf5-g4, Qd8-d2, Qd8-g5, Qd8-g8
}

2 #4
//#TAGS
//#multi-key
//#promotion
{
	Description: Regression corpus, mate in 4
	FEN: Q7/7P/8/1k4K1/8/2P5/8/8
	Answer:  Qa8-c8, Qa8-d5, h7-h8Q
}

3 #4
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 4
	FEN: 6QQ/5K2/6P1/8/8/8/3k4/8
	Answer:  Kf7-e7, Kf7-e8, Kf7-f6, Kf7-f8, Qg8-a8, Qg8-b8, Qg8-c8, Qg8-d8, Qg8-e8, Qg8-g7, Qh8-b2, Qh8-d4, Qh8-e5, Qh8-f6, Qh8-h2, Qh8-h3, Qh8-h4
}

4 #4
{
	Description: Regression corpus, mate in 4
	FEN: 6BN/8/8/7p/3k4/R7/8/4K2R
	Answer:  Rh1:h5
}

5 #4
//#TAGS
//#promotion
{
	Description: Regression corpus, mate in 4
	FEN: 2Q5/P2P1p2/8/8/8/6k1/1K6/8
	Answer:  d7-d8Q
}

6 #4
{
	Description: Regression corpus, mate in 4
	FEN: 7k/4K3/4P3/5N2/N7/8/8/8
	Answer:  Ke7-f7
}

7 #4
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 4
	FEN: 6k1/8/4PK2/2N2N2/8/8/8/8
	Answer:  Nc5-d7, e6-e7
}

8 #4
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 4
	FEN: 8/7N/6k1/R7/8/8/1B6/4K2R
	Answer:  Ke1-d1, Ke1-d2, Ke1-f2, Nh7-f8, Ra5-e5, Rh1-f1, Rh1-g1, Rh1-h2, Rh1-h3, Rh1-h4
}

9 #4
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 4
	FEN: 8/8/8/1K6/7R/3k4/6R1/8
	Answer:  Kb5-c5, Rg2-g3
}

10 #4
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 4
	FEN: 3k4/7R/8/2N5/8/8/2B5/4K3
	Answer:  Bc2-a4, Nc5-e6, Rh7-d7
}

11 #4
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 4
	FEN: 1Q6/8/8/8/k4K2/8/8/8
	Answer:  Kf4-e3, Kf4-e4, Kf4-e5
}

12 #4
//#TAGS
//#en-passant
//#multi-key
{
	Description: Regression corpus, mate in 4
	FEN: 6Q1/kp6/8/P5K1/8/8/8/8
	Answer:  Qg8-c8, Qg8-d8
}

13 #4
{
	Description: Regression corpus, mate in 4
	FEN: 8/2Q5/1P6/k5K1/8/8/8/8
	Answer:  b6-b7
}

14 #4
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 4
	FEN: 1R6/5B2/2P5/k4K2/8/8/8/8
	Answer:  Bf7-c4, Rb8-b1, Rb8-b3, c6-c7
}

15 #4
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 4
	FEN: 6R1/8/8/4K2k/8/8/8/4N3
	Answer:  Ke5-f5, Ne1-f3, Ne1-g2
}

16 #4
{
	Description: Regression corpus, mate in 4
	FEN: 8/8/2K1k3/8/5R2/8/3P4/8
	Answer:  d2-d4
}

17 #4
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 4
	FEN: 2B5/4k3/8/7R/8/8/8/R3K3
	Answer:  Ra1-a6, Rh5-h6
}

18 #4
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 4
	FEN: 1N6/8/8/8/1R6/8/8/4K1k1
	Answer:  Rb4-b2, Rb4-g4
}

19 #4
{
	Description: Regression corpus, mate in 4
	FEN: 8/6k1/4K3/8/1R6/7N/8/8
	Answer:  Rb4-g4
}

20 #4
//#TAGS
//#multi-key
//#promotion
{
	Description: Regression corpus, mate in 4
	FEN: 8/6P1/8/4k1pp/1K6/7Q/8/8
	Answer:  Qh3-c3, Qh3-d3, Qh3-e3, Qh3-g3, g7-g8Q
}

21 #4
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 4
	FEN: 4k3/8/8/3Q4/8/8/7p/4K2R
	Answer:  Ke1-d2, Ke1-e2, Qd5-b7, Qd5-e6, Rh1-f1, Rh1:h2
}

22 #4
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 4
	FEN: 5K2/7k/8/7B/8/4B3/8/8
	Answer:  Be3-c1, Be3-d2, Be3-f4, Be3-g5, Bh5-e8, Bh5-f7, Kf8-f7
}

23 #4
//#TAGS
//#en-passant
{
	Description: Regression corpus, mate in 4
	FEN: 4k3/1p6/8/P7/8/8/8/1K5Q
	Answer:  Qh1:b7
}

24 #4
{
	Description: Regression corpus, no mate in 4
	FEN: 6Q1/5K1P/6P1/8/8/2k5/8/8
}

25 #4
{
	Description: Regression corpus, no mate in 4
	FEN: 8/5k2/8/2Qp3K/8/8/8/8
}

26 #4
{
	Description: Regression corpus, no mate in 4
	FEN: 8/2R1P3/1p6/8/5kp1/3K3B/8/8
}

27 #4
{
	Description: Regression corpus, no mate in 4
	FEN: 5k2/7R/8/8/8/8/2BN4/4K3
}

28 #4
{
	Description: Regression corpus, no mate in 4
	FEN: 4k3/7R/8/8/4N3/8/2B5/4K3
}

29 #4
{
	Description: Regression corpus, no mate in 4
	FEN: 1Q6/8/8/k7/8/6K1/8/8
}

30 #4
{
	Description: Regression corpus, no mate in 4
	FEN: 3Q4/8/kP6/6K1/8/8/8/8
}

31 #4
{
	Description: Regression corpus, no mate in 4
	FEN: 1R6/5B2/8/2P2K2/k7/8/8/8
}

32 #4
{
	Description: Regression corpus, no mate in 4
	FEN: 8/6k1/3K4/8/RB6/8/8/8
}

33 #4
{
	Description: Regression corpus, no mate in 4
	FEN: 8/1k2K3/5Q2/8/p5p1/8/8/8
}

