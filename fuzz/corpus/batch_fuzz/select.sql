select EvDate, Login, Oper, [Log Text] from J4Protocol /* nested /* comment */ */ where Login like N'ив%' and Oper = ? -- tail
order by "EvDate" desc;