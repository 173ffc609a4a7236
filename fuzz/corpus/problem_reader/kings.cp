1 #2 { W: Ke1 B: Ke8 }
