UTF-8


1 #7
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 7
	FEN: 2k5/8/6K1/N7/8/8/4R3/8
	Answer:  Kg6-f6, Kg6-f7, Re2-e6, Re2-e7
}

2 #7
{
	Description: Regression corpus, mate in 7
	FEN: 4k3/R7/8/5B2/8/5p2/8/4K3
	Answer:  Ke1-f2
}

3 #7
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 7
	FEN: 8/8/5B2/8/7R/4k3/8/4K3
	Answer:  Bf6-b2, Rh4-a4, Rh4-d4
}

4 #7
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 7
	FEN: 8/8/8/8/8/6K1/4RP2/1k6
	Answer:  Kg3-f3, Kg3-f4, Kg3-g2, Kg3-g4, f2-f3, f2-f4
}

5 #7
{
	Description: Regression corpus, mate in 7
	FEN: 5k2/6N1/8/8/7K/8/R2p4/8
	Answer:  Ra2:d2
}

6 #7
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 7
	FEN: 5R2/1p6/8/1K6/8/7B/8/1k6
	Answer:  Kb5-b4, Rf8-c8, Rf8-f2
}

7 #7
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 7
	FEN: 8/8/3KR3/6N1/8/8/8/3k4
	Answer:  Kd6-c5, Kd6-d5, Ng5-f3
}

8 #7
//#TAGS
//#multi-key
{
	Description: Regression corpus, mate in 7
	FEN: 8/6B1/8/5K2/3R4/8/1k6/8
	Answer:  Kf5-e4, Kf5-f4, Rd4-b4, Rd4-d3
}

