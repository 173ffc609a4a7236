UTF-8


1 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: 8/2k3K1/8/3Q4/1R6/8/8/8
	Answer:  Kg7-f6, Kg7-f7, Kg7-f8, Kg7-g6, Kg7-g8, Kg7-h6, Kg7-h7, Kg7-h8, Qd5-a2, Qd5-a5, Qd5-a8, Qd5-b3, Qd5-b5, Qd5-b7, Qd5-c4, Qd5-c5, Qd5-d1, Qd5-d2, Qd5-d3, Qd5-d4, Qd5-e4, Qd5-e5, Qd5-e6, Qd5-f3, Qd5-f5, Qd5-g2, Qd5-g5, Qd5-h1, Qd5-h5, Rb4-a4, Rb4-b1, Rb4-b2, Rb4-b3, Rb4-b5, Rb4-b7, Rb4-c4, Rb4-d4, Rb4-e4, Rb4-f4, Rb4-g4, Rb4-h4
}

2 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: 8/5K2/k7/8/8/8/2R5/7R
	Answer:  Kf7-e6, Kf7-e7, Kf7-e8, Kf7-f6, Kf7-f8, Kf7-g6, Kf7-g7, Kf7-g8, Rc2-b2, Rc2-c3, Rc2-c5, Rc2-c7, Rc2-c8, Rh1-a1, Rh1-b1, Rh1-c1, Rh1-d1, Rh1-e1, Rh1-f1, Rh1-g1, Rh1-h3, Rh1-h5, Rh1-h8
}

3 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: 6Q1/2P1p3/3k4/P7/P7/4K3/8/8
	Answer:  Qg8-b8, Qg8-c4, Qg8-d8, c7-c8Q, c7-c8R
}

4 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: 5k2/7P/p1K4P/2p4Q/5Pp1/8/8/8
	Answer:  Kc6-b6, Kc6-b7, Kc6-c7, Kc6-d5, Kc6-d6, Kc6-d7, Kc6:c5, Qh5-d5, Qh5-e5, Qh5-f5, Qh5-g5, Qh5-g6, Qh5-h1, Qh5-h2, Qh5-h4, Qh5:c5, Qh5:g4, f4-f5, h7-h8B, h7-h8N, h7-h8Q, h7-h8R
}

5 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: 7k/8/8/3Q4/8/8/n5K1/5R2
	Answer:  Kg2-f3, Kg2-g1, Kg2-g3, Kg2-h1, Kg2-h2, Kg2-h3, Qd5-a5, Qd5-a8, Qd5-b3, Qd5-b5, Qd5-b7, Qd5-c4, Qd5-c5, Qd5-c6, Qd5-d1, Qd5-d2, Qd5-d3, Qd5-d4, Qd5-d6, Qd5-d7, Qd5-d8, Qd5-e4, Qd5-e5, Qd5-e6, Qd5-f3, Qd5-f5, Qd5-f7, Qd5-g5, Qd5-h5, Qd5:a2, Rf1-a1, Rf1-e1, Rf1-f2, Rf1-f3, Rf1-f4, Rf1-f5, Rf1-f6, Rf1-f7, Rf1-f8, Rf1-g1, Rf1-h1
}

6 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: 8/p7/3Q4/6k1/4R2p/4K2p/8/8
	Answer:  Ke3-d2, Ke3-d3, Ke3-d4, Ke3-e2, Ke3-f2, Ke3-f3, Qd6-a6, Qd6-b4, Qd6-b8, Qd6-c5, Qd6-c6, Qd6-c7, Qd6-d3, Qd6-d4, Qd6-d5, Qd6-d7, Qd6-d8, Qd6-e5, Qd6-e6, Qd6-e7, Qd6-f4, Qd6-f8, Qd6-h2, Re4-a4, Re4-b4, Re4-c4, Re4-d4, Re4-e5, Re4-e6, Re4-e7, Re4-e8, Re4-f4, Re4-g4, Re4:h4
}

7 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: 8/3B4/n7/8/3K4/8/7Q/5k2
	Answer:  Bd7-a4, Bd7-b5, Bd7-c6, Bd7-c8, Bd7-e6, Bd7-e8, Bd7-f5, Bd7-g4, Bd7-h3, Kd4-c3, Kd4-c4, Kd4-d3, Kd4-e3, Kd4-e4, Qh2-d2, Qh2-e5, Qh2-g3, Qh2-h3
}

8 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: 8/7K/8/8/5Q2/8/8/5B1k
	Answer:  Bf1-a6, Bf1-b5, Bf1-c4, Bf1-d3, Bf1-e2, Bf1-h3, Kh7-g6, Kh7-g7, Kh7-g8, Kh7-h6, Kh7-h8, Qf4-a4, Qf4-b4, Qf4-b8, Qf4-c1, Qf4-c4, Qf4-c7, Qf4-d2, Qf4-d4, Qf4-d6, Qf4-e3, Qf4-e4, Qf4-e5, Qf4-f3, Qf4-f5, Qf4-f6, Qf4-f7, Qf4-f8, Qf4-g4, Qf4-g5, Qf4-h4, Qf4-h6
}

9 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: n5k1/3Q4/8/6K1/8/8/8/8
	Answer:  Kg5-f6, Kg5-g6, Kg5-h6, Qd7-a7, Qd7-b7, Qd7-c8, Qd7-d5, Qd7-d6, Qd7-d8, Qd7-e6, Qd7-e7, Qd7-e8, Qd7-f5, Qd7-g4, Qd7-h3
}

10 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: 2k5/8/Pp1Q4/2P1Kp2/8/P7/8/8
	Answer:  Ke5-d4, Ke5-d5, Ke5-e6, Ke5-f4, Ke5-f6, Ke5:f5, Qd6-c6, Qd6-d1, Qd6-d2, Qd6-d3, Qd6-d5, Qd6-e6, Qd6-e7, Qd6-f6, Qd6-f8, Qd6-g6, Qd6-h6, Qd6:b6, a3-a4, a6-a7, c5-c6, c5:b6
}

11 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: 1k6/3Q4/4N3/1p6/1p6/5K2/8/8
	Answer:  Kf3-e2, Kf3-e3, Kf3-e4, Kf3-f2, Kf3-f4, Kf3-g2, Kf3-g3, Kf3-g4, Ne6-c5, Ne6-c7, Ne6-d4, Ne6-d8, Ne6-f4, Ne6-f8, Ne6-g5, Ne6-g7, Qd7-c6, Qd7-c7, Qd7-d4, Qd7-d5, Qd7-d6, Qd7-d8, Qd7-e7, Qd7-e8, Qd7-f7, Qd7-g7, Qd7-h7, Qd7:b5
}

12 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: 8/8/4K3/5p1Q/8/3R4/8/k7
	Answer:  Ke6-d5, Ke6-d6, Ke6-d7, Ke6-e5, Ke6-e7, Ke6-f6, Ke6-f7, Ke6:f5, Qh5-d1, Qh5-e2, Qh5-e8, Qh5-f3, Qh5-f7, Qh5-g5, Qh5-g6, Qh5-h1, Qh5-h2, Qh5-h3, Qh5-h4, Qh5-h6, Qh5-h7, Qh5-h8, Qh5:f5, Rd3-a3, Rd3-b3, Rd3-c3, Rd3-d1, Rd3-d2, Rd3-d4, Rd3-d5, Rd3-d6, Rd3-d7, Rd3-d8, Rd3-e3, Rd3-f3, Rd3-g3, Rd3-h3
}

13 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: 2k5/Q7/6p1/2K5/8/p1n5/8/5R2
	Answer:  Kc5-b4, Kc5-b6, Kc5-c4, Kc5-c6, Qa7-a5, Qa7-a6, Qa7-a8, Qa7-b6, Qa7-e7, Qa7-f7, Qa7-g7, Qa7-h7, Qa7:a3, Rf1-a1, Rf1-b1, Rf1-c1, Rf1-d1, Rf1-e1, Rf1-f2, Rf1-f3, Rf1-f4, Rf1-f5, Rf1-f6, Rf1-f7, Rf1-f8, Rf1-g1, Rf1-h1
}

14 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: 3R4/8/3Q4/3p1K1k/1p6/8/3p4/8
	Answer:  Kf5-f4, Qd6-a6, Qd6-b6, Qd6-b8, Qd6-c5, Qd6-c6, Qd6-c7, Qd6-d7, Qd6-e5, Qd6-e6, Qd6-e7, Qd6-f4, Qd6-f6, Qd6-f8, Qd6-g3, Qd6-g6, Qd6-h2, Qd6:b4, Qd6:d5, Rd8-a8, Rd8-b8, Rd8-c8, Rd8-d7, Rd8-e8, Rd8-f8, Rd8-g8, Rd8-h8
}

15 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: 4k3/8/4K3/8/8/3R4/1B6/8
	Answer:  Bb2-a1, Bb2-c1, Bb2-c3, Bb2-d4, Bb2-e5, Bb2-f6, Bb2-h8, Ke6-d6, Ke6-f6, Rd3-a3, Rd3-b3, Rd3-c3, Rd3-d1, Rd3-d2, Rd3-d4, Rd3-d5, Rd3-d6, Rd3-d7, Rd3-e3, Rd3-f3, Rd3-g3, Rd3-h3
}

16 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: 1R6/6p1/8/k7/8/8/2Q5/1K6
	Answer:  Kb1-a1, Kb1-a2, Kb1-b2, Kb1-c1, Qc2-a2, Qc2-b2, Qc2-b3, Qc2-c1, Qc2-c3, Qc2-c4, Qc2-c5, Qc2-c6, Qc2-c7, Qc2-c8, Qc2-d1, Qc2-d2, Qc2-d3, Qc2-e2, Qc2-e4, Qc2-f2, Qc2-f5, Qc2-g2, Qc2-g6, Qc2-h2, Qc2-h7, Rb8-a8, Rb8-b2, Rb8-b3, Rb8-b7, Rb8-c8, Rb8-d8, Rb8-e8, Rb8-f8, Rb8-g8, Rb8-h8
}

17 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: 3R4/4K3/8/8/8/3Q4/8/k7
	Answer:  Ke7-d6, Ke7-d7, Ke7-e6, Ke7-e8, Ke7-f6, Ke7-f7, Ke7-f8, Qd3-a3, Qd3-a6, Qd3-b5, Qd3-c3, Qd3-c4, Qd3-d1, Qd3-d2, Qd3-d4, Qd3-d5, Qd3-d6, Qd3-d7, Qd3-e2, Qd3-e3, Qd3-e4, Qd3-f1, Qd3-f3, Qd3-f5, Qd3-g3, Qd3-g6, Qd3-h3, Qd3-h7, Rd8-a8, Rd8-b8, Rd8-c8, Rd8-d4, Rd8-d5, Rd8-d6, Rd8-d7, Rd8-e8, Rd8-f8, Rd8-g8, Rd8-h8
}

18 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: n7/pQ6/8/4K3/8/7k/6R1/8
	Answer:  Ke5-d4, Ke5-d6, Ke5-e6, Ke5-f4, Ke5-f5, Ke5-f6, Qb7-b2, Qb7-c6, Qb7-d5, Qb7-e4, Qb7-f3, Qb7-g7, Qb7:a8, Rg2-a2, Rg2-b2, Rg2-c2, Rg2-d2, Rg2-e2, Rg2-f2, Rg2-g1, Rg2-g4, Rg2-g5, Rg2-g6, Rg2-g7, Rg2-g8
}

19 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: 8/6Q1/8/7k/4K3/8/6P1/8
	Answer:  Ke4-d3, Ke4-d4, Ke4-d5, Ke4-e3, Ke4-e5, Ke4-f3, Ke4-f4, Ke4-f5, Qg7-e7, Qg7-f6, Qg7-f7, Qg7-g3, Qg7-g8, Qg7-h7, g2-g4
}

20 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: 1k6/8/8/8/3Q3b/8/2R5/2K5
	Answer:  Kc1-b1, Kc1-d1, Qd4-b2, Qd4-b4, Qd4-b6, Qd4-c5, Qd4-d5, Qd4-d6, Qd4-d7, Qd4-e3, Qd4-e5, Qd4-f4, Qd4-g7, Qd4:h4, Rc2-b2
}

21 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: 3Q4/k7/8/2K5/8/6P1/8/8
	Answer:  Kc5-b5, Kc5-c4, Kc5-c6, Kc5-d4, Kc5-d5, Kc5-d6, Qd8-a5, Qd8-b6, Qd8-c7, Qd8-d1, Qd8-d2, Qd8-d3, Qd8-d4, Qd8-d5, Qd8-d6, Qd8-d7, Qd8-e7, Qd8-e8, Qd8-f6, Qd8-f8, Qd8-g5, Qd8-g8, Qd8-h4, Qd8-h8, g3-g4
}

22 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: 8/2P5/8/pQ6/2p5/k7/3K4/8
	Answer:  Kd2-c1, Kd2-c2, Kd2-c3, Kd2-d1, Kd2-e1, Kd2-e2, Kd2-e3, Qb5-b1, Qb5-b6, Qb5-b7, Qb5-b8, Qb5-c5, Qb5-d5, Qb5-e5, Qb5-f5, Qb5:a5, Qb5:c4, c7-c8B, c7-c8N, c7-c8Q, c7-c8R
}

23 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: 8/K1k5/2P5/3p4/8/1p2Q3/8/8
	Answer:  Qe3-c5, Qe3-e6, Qe3-h6
}

24 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: 7k/8/2P4K/5Q2/P5p1/8/6p1/4n3
	Answer:  Kh6-g5, Kh6-g6, Qf5-a5, Qf5-b1, Qf5-c5, Qf5-c8, Qf5-d5, Qf5-d7, Qf5-e4, Qf5-e5, Qf5-e6, Qf5-f2, Qf5-f4, Qf5-f6, Qf5-f7, Qf5-f8, Qf5-g5, Qf5-g6, Qf5-h5, Qf5-h7, Qf5:g4, a4-a5, c6-c7
}

25 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: 8/8/7R/8/6Q1/3n4/k1K5/8
	Answer:  Kc2-c3, Kc2-d2, Kc2:d3, Qg4-a4, Qg4-c4, Qg4-d1, Qg4-d4, Qg4-e2, Qg4-e4, Qg4-e6, Qg4-f5, Qg4-g3, Qg4-g8, Qg4-h3, Qg4-h4, Rh6-a6, Rh6-b6, Rh6-e6, Rh6-h2, Rh6-h3
}

26 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: k7/2Q5/8/1p5p/6B1/8/2pp1K2/8
	Answer:  Bg4-c8, Bg4-f3, Bg4-f5, Qc7-c6, Qc7-c8
}

27 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: 8/8/8/1Q6/2R5/8/1pK5/k1n5
	Answer:  Kc2-d1, Kc2-d2, Qb5-a4, Qb5-a5, Qb5-a6, Qb5-b3, Qb5-b4, Qb5-b6, Qb5-b7, Qb5-b8, Qb5-e5, Qb5:b2, Rc4-a4, Rc4-b4, Rc4-c3, Rc4-c5, Rc4-c6, Rc4-c7, Rc4-c8, Rc4-d4, Rc4-e4, Rc4-f4, Rc4-g4, Rc4-h4
}

28 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: 6Q1/2b5/4N3/3p4/7k/8/6K1/8
	Answer:  Kg2-f2, Kg2-f3, Ne6-d4, Ne6-f8, Ne6:c7, Qg8-e8, Qg8-f7, Qg8-f8, Qg8-g5, Qg8-g6, Qg8-g7, Qg8-h7, Qg8-h8
}

29 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: 8/r7/3P4/4Q2P/k1K5/8/5P2/8
	Answer:  Qe5-a1, Qe5-b2, Qe5-b5, Qe5-d4, Qe5-e1, Qe5-f6, Qe5-h8, f2-f3, f2-f4, h5-h6
}

30 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: 8/4K3/6n1/4k3/6R1/8/2Q5/8
	Answer:  Ke7-d7, Ke7-f7, Qc2:g6, Rg4:g6
}

31 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: 5K1k/8/1P6/8/3Pb3/8/5Q2/8
	Answer:  Kf8-f7, Qf2-a2, Qf2-d2, Qf2-e1, Qf2-e2, Qf2-e3, Qf2-f1, Qf2-f4, Qf2-f6, Qf2-f7, Qf2-g1, Qf2-g3, Qf2-h2, Qf2-h4, b6-b7, d4-d5
}

32 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: 8/8/8/1Q6/8/4K2R/2k5/8
	Answer:  Ke3-d4, Ke3-e2, Ke3-e4, Ke3-f2, Ke3-f3, Ke3-f4, Qb5-a4, Qb5-a5, Qb5-a6, Qb5-b4, Qb5-b6, Qb5-b7, Qb5-b8, Qb5-c4, Qb5-c5, Qb5-c6, Qb5-d3, Qb5-d5, Qb5-d7, Qb5-e2, Qb5-e5, Qb5-e8, Qb5-f5, Qb5-g5, Qb5-h5, Rh3-f3, Rh3-g3, Rh3-h1, Rh3-h2, Rh3-h4, Rh3-h5, Rh3-h6, Rh3-h7, Rh3-h8
}

33 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: k7/8/2P5/1Q4p1/4K3/1P6/8/2b5
	Answer:  Ke4-d3, Ke4-d4, Ke4-d5, Ke4-e5, Ke4-f3, Ke4-f5, Qb5-a5, Qb5-a6, Qb5-b4, Qb5-b6, Qb5-b7, Qb5-c4, Qb5-c5, Qb5-d3, Qb5-d5, Qb5-e5, Qb5-f1, Qb5-f5, b3-b4, c6-c7
}

34 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: 8/7B/3p1R2/8/8/7K/8/7k
	Answer:  Bh7-b1, Bh7-c2, Bh7-d3, Bh7-e4, Bh7-f5, Bh7-g6, Bh7-g8, Kh3-g3, Rf6-e6, Rf6-f1, Rf6-f2, Rf6-f3, Rf6-f4, Rf6-f5, Rf6-f7, Rf6-f8, Rf6-g6, Rf6-h6, Rf6:d6
}

35 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: 2K5/8/2R5/8/8/Q7/8/6k1
	Answer:  Kc8-b7, Kc8-b8, Kc8-c7, Kc8-d7, Kc8-d8, Qa3-a1, Qa3-a2, Qa3-a4, Qa3-a5, Qa3-a6, Qa3-a7, Qa3-a8, Qa3-b2, Qa3-b3, Qa3-b4, Qa3-c1, Qa3-c3, Qa3-c5, Qa3-d3, Qa3-d6, Qa3-e3, Qa3-e7, Qa3-f3, Qa3-f8, Qa3-g3, Qa3-h3, Rc6-a6, Rc6-b6, Rc6-c1, Rc6-c2, Rc6-c3, Rc6-c4, Rc6-c5, Rc6-c7, Rc6-d6, Rc6-e6, Rc6-f6, Rc6-g6, Rc6-h6
}

36 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: 5b2/8/3P1P2/6Q1/1P6/8/8/4K2k
	Answer:  Ke1-f1, Ke1-f2, Qg5-d5, Qg5-f5, Qg5-g4, Qg5-g6, Qg5-g8, Qg5-h4, Qg5-h5
}

37 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: n7/8/1p1K4/5Q2/3R4/8/6k1/8
	Answer:  Kd6-c6, Kd6-d5, Kd6-d7, Kd6-e5, Kd6-e6, Kd6-e7, Qf5-c2, Qf5-e4, Qf5-f4, Qf5-f6, Qf5-f7, Qf5-f8, Qf5-g4, Rd4-a4, Rd4-b4, Rd4-c4, Rd4-d2, Rd4-d3, Rd4-e4, Rd4-f4, Rd4-g4, Rd4-h4
}

38 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: 3k4/6K1/3p4/8/2Q5/7B/8/8
	Answer:  Bh3-c8, Bh3-e6, Bh3-f1, Bh3-f5, Bh3-g2, Bh3-g4, Kg7-f6, Kg7-f7, Kg7-f8, Kg7-g6, Kg7-g8, Kg7-h6, Kg7-h7, Kg7-h8, Qc4-c1, Qc4-c2, Qc4-c3, Qc4-c6, Qc4-c8, Qc4-f7
}

39 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: 4k3/R7/8/3K4/8/1p6/8/1R6
	Answer:  Kd5-c4, Kd5-c5, Kd5-c6, Kd5-d4, Kd5-d6, Kd5-e4, Kd5-e5, Kd5-e6, Ra7-b7, Ra7-c7, Ra7-g7, Ra7-h7, Rb1-a1, Rb1-b2, Rb1-c1, Rb1-d1, Rb1-e1, Rb1-f1, Rb1-g1, Rb1-h1, Rb1:b3
}

40 #4
{
	Description: Regression corpus, missed (keys quick mode missed), mate in 4
	FEN: 8/R4pk1/2Q3p1/1p4K1/8/8/8/8
	Answer:  Kg5-f4, Kg5-g4, Kg5-h4, Qc6-a6, Qc6-a8, Qc6-b6, Qc6-b7, Qc6-c1, Qc6-c2, Qc6-c3, Qc6-c5, Qc6-c7, Qc6-c8, Qc6-d5, Qc6-d6, Qc6-d7, Qc6-e4, Qc6-e6, Qc6-e8, Qc6-f3, Qc6-f6, Qc6-g2, Qc6-h1, Qc6:b5, Qc6:g6, Ra7-a1, Ra7-a2, Ra7-a3, Ra7-a5, Ra7-a6, Ra7-a8, Ra7-b7, Ra7-c7, Ra7-d7, Ra7-e7, Ra7:f7
}

