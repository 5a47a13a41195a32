create table #oper_name( Oper_kod int, Oper_vid varchar(100))
insert into #oper_name values (1, N'Правка')
select p.*, o.Oper_vid from J4Protocol p left join #OPER_NAME o on o.Oper_kod = p.Oper