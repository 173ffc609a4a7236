7 { W: Ke1 B: Ke8 MOVES: e2-e4 e7-e5 Ng1-f3 ANSWER: d2-d4 }
