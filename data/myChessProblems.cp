UTF-8


1 #2
{
	Description: Mat w dwóch posunięciach: cichy ruch króla
	FEN: 8/2P5/8/8/2P5/8/5K1k/5R2
	Answer:  Kf2-f3
}

2 #3
//#TAGS
//#miniature
{
	Description: Queen and knight
	FEN: 8/6k1/3K4/3Q4/2N4P/p7/8/8
	Answer:  Nc4-e5
}

3 #4 AllSolutions
//#TAGS
//#game finish
//#two keys
{
	Description: Ed. Lasker - G. A. Thomas, London 1912, after 13...Kg5
	FEN: rn3r2/pbppq1p1/1p2pN2/6k1/3P2N1/3B4/PPP2PPP/R3K2R
	Answer:  f2-f4,  h2-h4
}

4 #6
//#TAGS
//#quiet key
{
	Description: Rook and pawns against knight and pawn
	FEN: K7/3kP3/6R1/5P2/3P4/2n1p3/8/8
	Answer:  Rg6-e6
}
