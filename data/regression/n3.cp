UTF-8


1 #3
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 3
	FEN: Q6Q/8/8/6K1/2k5/2P5/8/8
	Answer:  Qa8-a2, Qa8-a4, Qa8-e4, Qh8-d4, Qh8-d8
}

2 #3
//#TAGS
//#promotion
{
	Description: Regression corpus, mate in 3
	FEN: 6k1/Pp6/2p2K2/4P3/8/8/2P5/8
	Answer:  a7-a8Q
}

3 #3
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 3
	FEN: 6Q1/5KP1/8/8/8/4k3/1Q6/8
	Answer:  Qg8-a8, Qg8-e8
}

4 #3
//#TAGS
//#castling
//#multi-key
{
	Description: Regression corpus, mate in 3
	FEN: 8/7R/2k5/8/3Q4/8/8/R3K3
	Answer:  0-0-0, Ke1-d1, Ke1-d2, Ke1-e2, Ke1-f1, Ke1-f2, Qd4-b4, Qd4-c3, Qd4-c4, Qd4-d2, Qd4-d8, Qd4-e3, Qd4-e5, Qd4-f4, Ra1-a2, Ra1-a3, Ra1-a4, Ra1-a6, Ra1-a7, Ra1-a8, Ra1-c1, Ra1-d1, Rh7-a7, Rh7-d7, Rh7-e7, Rh7-f7, Rh7-g7, Rh7-h2, Rh7-h3, Rh7-h5, Rh7-h6, Rh7-h8
}

5 #3
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 3
	FEN: 6BN/8/8/7R/4k3/R7/8/4K3
	Answer:  Bg8-e6, Ke1-e2, Ke1-f2, Nh8-g6, Ra3-a4
}

6 #3
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 3
	FEN: 6BN/8/8/3R4/5k2/R7/8/4K3
	Answer:  Bg8-e6, Ke1-f2, Nh8-g6
}

7 #3
{
	Description: Regression corpus, mate in 3
	FEN: 8/5R2/2B5/8/2p5/5K2/7k/8
	Answer:  Rf7-h7
}

8 #3
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 3
	FEN: Q1Q5/3P1p2/8/8/8/8/1K3k2/8
	Answer:  Qa8-a3, Qa8-e4, Qc8-b7, Qc8-c2, Qc8-c3, Qc8-c6
}

9 #3
{
	Description: Regression corpus, mate in 3
	FEN: 8/7k/4PK2/5N2/N7/8/8/8
	Answer:  e6-e7
}

10 #3
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 3
	FEN: 8/4P2k/5K2/2N2N2/8/8/8/8
	Answer:  Kf6-f7, Kf6-g5, Nc5-a4, Nc5-a6, Nc5-b3, Nc5-b7, Nc5-d3, Nc5-d7, Nc5-e4, Nc5-e6
}

11 #3
{
	Description: Regression corpus, mate in 3
	FEN: 8/5k1N/8/R7/8/7R/1B6/4K3
	Answer:  Rh3-e3
}

12 #3
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 3
	FEN: 6k1/7N/7R/R7/8/8/1B6/4K3
	Answer:  Nh7-g5, Rh6-b6, Rh6-c6, Rh6-e6, Rh6-f6
}

13 #3
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 3
	FEN: R7/5k1N/7R/8/8/8/1B6/4K3
	Answer:  Nh7-f8, Nh7-g5, Ra8-a7, Rh6-b6, Rh6-f6
}

14 #3
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 3
	FEN: 3Q4/P6k/2P5/4p3/8/8/8/4K3
	Answer:  Qd8-f6, Qd8-g5
}

15 #3
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 3
	FEN: Q2Q4/8/2P3k1/4p3/8/8/8/4K3
	Answer:  Qa8-c8, Qd8-d2, Qd8-h4
}

16 #3
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 3
	FEN: 8/8/3Q4/8/8/8/2NK4/1k6
	Answer:  Kd2-c3, Kd2-d1, Kd2-d3, Qd6-a6, Qd6-b4, Qd6-c5, Qd6-c6, Qd6-c7, Qd6-d3, Qd6-d4, Qd6-d5, Qd6-e5, Qd6-e6, Qd6-e7, Qd6-f6, Qd6-f8, Qd6-g3
}

17 #3
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 3
	FEN: 5R2/7R/1k6/8/8/8/8/3RK3
	Answer:  Rd1-c1, Rd1-d5, Rf8-b8, Rf8-c8, Rf8-f5, Rf8-f7, Rh7-h8
}

18 #3
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 3
	FEN: 8/8/2p5/8/k1P5/8/1Q6/3K4
	Answer:  Qb2-c3, c4-c5
}

19 #3
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 3
	FEN: 8/1Q6/2p5/8/2P5/k7/8/3K4
	Answer:  Kd1-c2, Kd1-d2
}

20 #3
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 3
	FEN: 8/8/2Q5/8/2P5/k7/3K4/8
	Answer:  Kd2-c2, Kd2-c3, Qc6-b5, Qc6-b6, Qc6-b7
}

21 #3
{
	Description: Regression corpus, mate in 3
	FEN: 6k1/Q7/8/2np3K/8/8/8/8
	Answer:  Kh5-g6
}

22 #3
{
	Description: Regression corpus, mate in 3
	FEN: 8/6k1/8/3Q3K/8/8/8/8
	Answer:  Qd5-f5
}

23 #3
{
	Description: Regression corpus, mate in 3
	FEN: 8/6P1/8/1Q6/7K/8/5k2/8
	Answer:  Qb5-d3
}

24 #3
//#TAGS
//#promotion
{
	Description: Regression corpus, mate in 3
	FEN: 8/6P1/8/8/7K/5k2/1Q6/8
	Answer:  g7-g8Q
}

25 #3
//#TAGS
//#en-passant
{
	Description: Regression corpus, mate in 3
	FEN: 8/1p6/8/2P4Q/8/K7/8/2k5
	Answer:  Qh5-e2
}

26 #3
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 3
	FEN: 4Q3/2R5/1p6/8/6p1/3K2kB/8/8
	Answer:  Qe8-e3, Qe8-e5
}

27 #3
//#TAGS
//#en-passant
//#multi-key
{
	Description: Regression corpus, mate in 3
	FEN: 8/1p6/8/P1p5/8/k1K5/5Q2/8
	Answer:  Kc3-c4, Qf2-b2, Qf2-c2, Qf2-f4, Qf2-g1, Qf2:c5
}

28 #3
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 3
	FEN: 8/6k1/1Q6/8/8/8/8/4K2R
	Answer:  Qb6-f2, Rh1-f1
}

29 #3
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 3
	FEN: 5k2/8/6Q1/8/8/8/7R/4K3
	Answer:  Ke1-d1, Ke1-d2, Ke1-e2, Ke1-f1, Ke1-f2, Qg6-e6, Qg6-f6, Qg6-h7, Rh2-a2, Rh2-b2, Rh2-f2, Rh2-h1, Rh2-h3, Rh2-h4, Rh2-h5, Rh2-h6, Rh2-h8
}

30 #3
{
	Description: Regression corpus, mate in 3
	FEN: 8/8/8/1K6/7R/6R1/4k3/8
	Answer:  Rh4-h2
}

31 #3
//#TAGS
//#castling
//#multi-key
{
	Description: Regression corpus, mate in 3
	FEN: 8/5k2/8/8/8/6R1/8/R3K2R
	Answer:  0-0, 0-0-0, Ra1-a6, Ra1-d1, Rg3-f3, Rh1-f1, Rh1-h6
}

32 #3
//#TAGS
//#castling
//#multi-key
{
	Description: Regression corpus, mate in 3
	FEN: 8/4p3/8/Q7/5k2/8/8/R3K2R
	Answer:  0-0, Ra1-a4, Rh1-h4
}

33 #3
//#TAGS
//#castling
//#multi-key
{
	Description: Regression corpus, mate in 3
	FEN: 8/8/3k4/8/8/2Q5/8/R3K2R
	Answer:  0-0, 0-0-0, Ra1-a5, Ra1-a6, Ra1-a7, Ra1-d1, Rh1-f1, Rh1-h5, Rh1-h6, Rh1-h7
}

34 #3
//#TAGS
//#castling
//#multi-key
{
	Description: Regression corpus, mate in 3
	FEN: 8/7Q/8/8/5k2/8/8/R3K2R
	Answer:  0-0, 0-0-0, Ke1-e2, Qh7-f7, Qh7-g6, Qh7-h5, Qh7-h6, Ra1-a3, Ra1-a4, Ra1-a5, Ra1-a6, Rh1-f1, Rh1-h3, Rh1-h4, Rh1-h5
}

35 #3
//#TAGS
//#castling
//#multi-key
{
	Description: Regression corpus, mate in 3
	FEN: 8/5k2/8/8/8/8/1R6/R3K2R
	Answer:  0-0-0, Ra1-a6, Rb2-b6, Rb2-f2, Rh1-f1
}

36 #3
{
	Description: Regression corpus, no mate in 3
	FEN: 3Q4/8/8/5K2/8/8/7k/8
}

37 #3
{
	Description: Regression corpus, no mate in 3
	FEN: Q7/7P/8/1k4K1/8/2P5/8/8
}

38 #3
{
	Description: Regression corpus, no mate in 3
	FEN: 6QQ/5K2/6P1/8/8/8/3k4/8
}

39 #3
{
	Description: Regression corpus, no mate in 3
	FEN: 6BN/8/8/7p/3k4/R7/8/4K2R
}

40 #3
{
	Description: Regression corpus, no mate in 3
	FEN: 2Q5/P2P1p2/8/8/8/6k1/1K6/8
}

41 #3
{
	Description: Regression corpus, no mate in 3
	FEN: 7k/4K3/4P3/5N2/N7/8/8/8
}

42 #3
{
	Description: Regression corpus, no mate in 3
	FEN: 6k1/8/4PK2/2N2N2/8/8/8/8
}

43 #3
{
	Description: Regression corpus, no mate in 3
	FEN: 8/7N/6k1/R7/8/8/1B6/4K2R
}

44 #3
{
	Description: Regression corpus, no mate in 3
	FEN: 8/8/8/1K6/7R/3k4/6R1/8
}

45 #3
{
	Description: Regression corpus, no mate in 3
	FEN: 3k4/7R/8/2N5/8/8/2B5/4K3
}

