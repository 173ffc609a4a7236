UTF-8


1 #6
//#TAGS
//#multi-key
//#promotion
{
	Description: Regression corpus, mate in 6
	FEN: 8/5KPP/6P1/8/8/8/3k4/8
	Answer:  Kf7-e7, Kf7-e8, Kf7-f6, Kf7-f8, g7-g8Q, h7-h8Q
}

2 #6
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 6
	FEN: 6k1/7R/8/8/8/8/3N4/3BK3
	Answer:  Bd1-c2, Rh7-a7, Rh7-b7, Rh7-c7, Rh7-d7, Rh7-e7
}

3 #6
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 6
	FEN: 3R4/5B2/8/2P2K2/8/k7/8/8
	Answer:  Kf5-e4, Rd8-b8, Rd8-d7, c5-c6
}

4 #6
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 6
	FEN: 5R2/8/8/3K4/8/7k/8/4N3
	Answer:  Kd5-e4, Kd5-e5, Rf8-f4, Rf8-g8
}

5 #6
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 6
	FEN: 7k/2K5/8/8/1R6/7N/8/8
	Answer:  Kc7-d6, Kc7-d7, Rb4-g4
}

6 #6
{
	Description: Regression corpus, mate in 6
	FEN: 5k2/2R5/8/8/6K1/8/8/8
	Answer:  Kg4-f5
}

7 #6
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 6
	FEN: 5Nk1/8/3R4/8/7K/8/8/8
	Answer:  Kh4-g5, Rd6-f6
}

8 #6
{
	Description: Regression corpus, mate in 6
	FEN: 8/8/8/2K5/8/B7/8/1k3B2
	Answer:  Bf1-d3
}

9 #6
{
	Description: Regression corpus, no mate in 6
	FEN: 2k5/8/6K1/N7/8/8/4R3/8
}

10 #6
{
	Description: Regression corpus, no mate in 6
	FEN: 4k3/R7/8/5B2/8/5p2/8/4K3
}

11 #6
{
	Description: Regression corpus, no mate in 6
	FEN: 8/8/5B2/8/7R/4k3/8/4K3
}

12 #6
{
	Description: Regression corpus, no mate in 6
	FEN: 8/8/8/8/8/6K1/4RP2/1k6
}

13 #6
{
	Description: Regression corpus, no mate in 6
	FEN: 5R2/1p6/8/1K6/8/7B/8/1k6
}

14 #6
{
	Description: Regression corpus, no mate in 6
	FEN: 8/8/3KR3/6N1/8/8/8/3k4
}

15 #6
{
	Description: Regression corpus, no mate in 6
	FEN: 8/6B1/8/5K2/3R4/8/1k6/8
}

