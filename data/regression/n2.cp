UTF-8


1 #2
{
	Description: Regression corpus, mate in 2
	FEN: 8/8/8/5KQ1/8/7k/8/8
	Answer:  Qg5-g1
}

2 #2
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 2
	FEN: 7Q/8/8/1k4K1/4Q3/2P5/8/8
	Answer:  Qe4-b7, Qh8-a8, Qh8-b8, Qh8-f6, Qh8-h6
}

3 #2
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 2
	FEN: 8/8/8/k5K1/3QQ3/2P5/8/8
	Answer:  Qd4-a4, Qd4-a7, Qd4-b4, Qd4-c5, Qd4-d6, Qd4-f6, Qe4-a8, Qe4-b1, Qe4-e6, Qe4-g6
}

4 #2
{
	Description: Regression corpus, mate in 2
	FEN: Q7/1p5k/2p2K2/4P3/8/8/2P5/8
	Answer:  Qa8-f8
}

5 #2
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 2
	FEN: 8/1Q6/2p2K1k/4P3/8/8/2P5/8
	Answer:  Qb7-d7, Qb7-f7, Qb7-g7
}

6 #2
{
	Description: Regression corpus, mate in 2
	FEN: 6Q1/5K2/6P1/8/8/3k4/1Q6/8
	Answer:  Qg8-e8
}

7 #2
//#TAGS
//#multi-key
//#promotion
{
	Description: Regression corpus, mate in 2
	FEN: 4Q3/5KP1/8/8/8/5k2/1Q6/8
	Answer:  g7-g8Q, g7-g8R
}

8 #2
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 2
	FEN: 2k5/8/8/8/3Q4/8/8/R3K2R
	Answer:  Qd4-a7, Qd4-g7, Ra1-a7, Rh1-h7
}

9 #2
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 2
	FEN: 7R/1k6/8/8/3Q4/8/8/R3K3
	Answer:  Qd4-c3, Qd4-c4, Qd4-f6
}

11 #2
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 2
	FEN: 8/7R/2B5/8/2p5/5K2/8/6k1
	Answer:  Kf3-e2, Kf3-e3
}

12 #2
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 2
	FEN: Q1QQ4/5p2/8/8/8/8/1K6/4k3
	Answer:  Qa8-f3, Qa8-g2, Qc8-c2, Qc8-f5
}

13 #2
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 2
	FEN: 2QQ4/5p2/8/8/8/8/1K3k2/Q7
	Answer:  Qc8-c3, Qc8-g4, Qc8-h3, Qd8-d3
}

14 #2
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 2
	FEN: 2QQ4/8/5p2/8/8/8/1K3k2/3Q4
	Answer:  Qc8-c3, Qc8-g4, Qc8-h3, Qd8-d2, Qd8-d3
}

15 #2
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 2
	FEN: 2Q5/8/5Q2/8/8/8/1K4k1/3Q4
	Answer:  Kb2-a1, Kb2-a2, Kb2-a3, Kb2-b1, Kb2-b3, Kb2-c1, Kb2-c2, Kb2-c3, Qc8-b8, Qc8-c2, Qc8-c3, Qc8-c7, Qc8-d7, Qc8-e6, Qc8-g4, Qc8-g8, Qc8-h8, Qd1-a1, Qd1-b1, Qd1-c1, Qd1-d2, Qd1-e1, Qd1-e2, Qd1-f1, Qd1-g4, Qd1-h5, Qf6-c3, Qf6-e5, Qf6-f1, Qf6-f3, Qf6-g5, Qf6-g6, Qf6-g7
}

16 #2
{
	Description: Regression corpus, mate in 2
	FEN: 8/4k3/R7/8/6R1/8/8/4K2R
	Answer:  Rh1-h7
}

17 #2
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 2
	FEN: 8/8/8/8/3K4/8/n3RR2/k7
	Answer:  Re2-e1, Rf2-f1
}

18 #2
//#TAGS
//#promotion
{
	Description: Regression corpus, mate in 2
	FEN: 8/1P4K1/8/3p4/8/2k5/4Q3/8
	Answer:  b7-b8Q
}

19 #2
{
	Description: Regression corpus, mate in 2
	FEN: 6k1/3NP3/5K2/5N2/8/8/8/8
	Answer:  Kf6-g6
}

20 #2
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 2
	FEN: 4Q3/3N3k/5K2/5N2/8/8/8/8
	Answer:  Nf5-d4, Nf5-d6, Nf5-e3, Nf5-e7, Nf5-g3, Nf5-g7, Nf5-h4, Nf5-h6, Qe8-e7, Qe8-f7, Qe8-g6, Qe8-h5
}

21 #2
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 2
	FEN: 4k3/R6N/7R/8/8/8/1B6/4K3
	Answer:  Nh7-f6, Nh7-g5, Rh6-b6, Rh6-f6, Rh6-g6
}

22 #2
{
	Description: Regression corpus, mate in 2
	FEN: Q7/6k1/2P5/4p3/8/3Q4/8/4K3
	Answer:  Qd3-f5
}

23 #2
{
	Description: Regression corpus, mate in 2
	FEN: Q7/3Q4/2P2k2/4p3/8/8/8/4K3
	Answer:  Qa8-g8
}

24 #2
{
	Description: Regression corpus, mate in 2
	FEN: 7Q/3Q4/2P5/4p1k1/8/8/8/4K3
	Answer:  Qd7-h3
}

25 #2
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 2
	FEN: 8/8/3Q4/8/3N4/8/3K4/k7
	Answer:  Kd2-c1, Kd2-c2
}

26 #2
{
	Description: Regression corpus, mate in 2
	FEN: 4k3/7R/1p6/8/8/8/3R4/4K3
	Answer:  Rd2-a2
}

27 #2
{
	Description: Regression corpus, mate in 2
	FEN: 4k3/R7/8/1p6/8/8/3R4/4K3
	Answer:  Rd2-h2
}

28 #2
{
	Description: Regression corpus, mate in 2
	FEN: 4k3/7R/8/8/1p6/8/3R4/4K3
	Answer:  Rd2-a2
}

29 #2
{
	Description: Regression corpus, mate in 2
	FEN: 4k3/1R6/8/8/8/1p6/3R4/4K3
	Answer:  Rd2-h2
}

30 #2
{
	Description: Regression corpus, mate in 2
	FEN: 4k3/7R/8/8/8/8/1p1R4/4K3
	Answer:  Rd2:b2
}

31 #2
//#TAGS
//#en-passant
{
	Description: Regression corpus, mate in 2
	FEN: k7/1p6/8/P7/8/4K3/8/7Q
	Answer:  a5-a6
}

32 #2
{
	Description: Regression corpus, no mate in 2
	FEN: Q6Q/8/8/6K1/2k5/2P5/8/8
}

33 #2
{
	Description: Regression corpus, no mate in 2
	FEN: 6k1/Pp6/2p2K2/4P3/8/8/2P5/8
}

34 #2
{
	Description: Regression corpus, no mate in 2
	FEN: 6Q1/5KP1/8/8/8/4k3/1Q6/8
}

35 #2
{
	Description: Regression corpus, no mate in 2
	FEN: 8/7R/2k5/8/3Q4/8/8/R3K3
}

36 #2
{
	Description: Regression corpus, no mate in 2
	FEN: 6BN/8/8/7R/4k3/R7/8/4K3
}

37 #2
{
	Description: Regression corpus, no mate in 2
	FEN: 6BN/8/8/3R4/5k2/R7/8/4K3
}

38 #2
{
	Description: Regression corpus, no mate in 2
	FEN: 8/5R2/2B5/8/2p5/5K2/7k/8
}

39 #2
{
	Description: Regression corpus, no mate in 2
	FEN: Q1Q5/3P1p2/8/8/8/8/1K3k2/8
}

40 #2
{
	Description: Regression corpus, no mate in 2
	FEN: 8/7k/4PK2/5N2/N7/8/8/8
}

41 #2
{
	Description: Regression corpus, no mate in 2
	FEN: 8/4P2k/5K2/2N2N2/8/8/8/8
}

