1 #2{D:M
W:Ke1 B:Ke8}