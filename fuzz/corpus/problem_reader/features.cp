UTF-8
//!default #3 AllSolutions

/* Problems that use every clause the format has. */
1 #2 NoMirror StopOnDual THREADS 8^2 GUICHECK 3 SH_KEEPKINGONTHEEDGE OFF SH_KEYFIELD ( e4 , e5 )
//#TAGS
//#miniature
//#Zażółć gęślą jaźń
//!VARIANTS
//!{Main variant} Qd1-d5[the key] Ke8-f8 Qd5-f7
//!{Try} Qd1-h5
//!ENDVARIANTS
//@SortIndications: 1.Qd1-d5+, e4
{
	Description: Mat w dwóch — zadanie próbne
	W: Ke1, Qd1, Pe2
	B: Ke8, pd7
	A: Qd1-d5, Qd1:d7
}

2 s#3 MirrorOnly StopOn3Sol UseMainVariantAsSortIndications GUICHECKBESTDEFENCE SAFEMODE RequiresSyzygy
  AllSolutionsRequiresSyzygy Requires tb7 AllSolutionsRequires tb6 SchedulerLevels 3 NoGlobReg GlobRegMB 500
  LichessLevels 2 StopRelaxHeuristicsOnFirstSolution
{
	FEN: r3k2r/8/8/8/8/8/8/R3K2R
	Answer: 0-0, 0-0-0, Ra1:a8
}

3
//#TAGS
//#game
{
	FEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR
	Moves: e2-e4 d7-d5 e4:d5 e7-e5 d5:e6 Ng8-f6 Ng1-f3 Bf8-c5 Bf1-c4 0-0 0-0
	ExpectedSortWhiteMoves: e6-e7, Qd1-e2
}

4 #3
{
	W: Ke1, e7
	B:
}

12 #4 AllSolutions
{
	D: a promotion key
	White: Kb6, Pc7, Rd1
	Black: Ka8, Pa7
	Solution: c7-c8Q
}
