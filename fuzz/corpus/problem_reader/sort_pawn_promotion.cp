1 #2
//@SortIndications: d1p
{W:Ke1 B:Ke8}