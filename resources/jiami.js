function jiami(a,b){
var p='j k(8,c){9 d="l+/";9 4=[],5=2,3=2,0,1;e(0=2;0<8.6;0++){1=d.m(8.n(0));a(1<2)o;5=((5<<f)|1)&p;3+=f;a(3>=g){3-=g;4.h((5>>3)&i);}}9 7=q(r(c)),b=[];e(0=2;0<4.6;0++){1=4[0]^((0*s+t)&i);a(7.6)1^=7.u(0 % 7.6);b.h(v.w(1));}x y(z(b.10("")));}',
k='i|c|0|n|s|v|length|k|a|var|if|r|b|t|for|6|8|push|255|function|J|ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789|indexOf|charAt|continue|16777215|unescape|encodeURIComponent|7|3|charCodeAt|String|fromCharCode|return|decodeURIComponent|escape|join'.split('|');
p=p.replace(/\b\w+\b/g,function(w){return k[parseInt(w,36)]||w});
eval(p);return J(a,b)}
