// Members of TChessboard that the cut-off rules' probes call and that the zone, reply and
// promotion toolkit provides; read inside the class body of board/chessboard.h. Each is
// defined in pending_toolkit.cpp in its least sound form until the toolkit lands: then this
// file, its .cpp and the include in the class go.
// (No include guard: the file is part of one class body.)

// Black-king zone tests.
bool IsFileCoveredByWhiteRook(uint8_t file) const;
bool IsRankCoveredByWhiteRook(uint8_t rank) const;
bool CanFigureEnterBlackKingZone() const;
uint8_t CountFreeFieldsTwoFromBlackKingUpTo3() const;
uint8_t CountFreeFieldsAroundWithEdgeHalf(uint8_t file, uint8_t rank) const;
bool CanWhiteQueenReachFieldAlongFile(uint8_t targetFile, uint8_t targetRank, uint8_t queen);
bool CanWhiteQueenReachFieldAlongRank(uint8_t targetFile, uint8_t targetRank, uint8_t queen);
// Promotion probes.
bool CanWhitePromoteInTimeAgainstBareKing() const;
bool IsPromotionFieldSafeForWhite(uint8_t file);
