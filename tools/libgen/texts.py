"""Story text of the sample library, made from small phrase tables.

Every sentence exists in the four text languages ("en", "ko", "ch", "vn") with the same
meaning, so every language version of a page has the same sentences in the same order.
Templates name their slots in braces: {H} the hero, {F} the friend, {P} a place, {T} a
thing. A trailing "^" capitalises the first letter ({H^}); in Korean a "|" names the
particle to attach ({H|이} gives 이 or 가 after the noun).
"""
import collections
import random
import re

from . import model

# ---- nouns: en, ko, ch, vn ----

# key: (en, ko, ch, vn)
HEROES = [
    ("fox", "여우", "狐狸", "cáo"),
    ("rabbit", "토끼", "兔子", "thỏ"),
    ("bear", "곰", "熊", "gấu"),
    ("cat", "고양이", "猫", "mèo"),
    ("dog", "강아지", "狗", "chó"),
    ("duck", "오리", "鸭子", "vịt"),
    ("monkey", "원숭이", "猴子", "khỉ"),
    ("mouse", "생쥐", "老鼠", "chuột"),
    ("elephant", "코끼리", "象", "voi"),
    ("penguin", "펭귄", "企鹅", "chim cánh cụt"),
    ("tiger", "호랑이", "老虎", "hổ"),
    ("frog", "개구리", "青蛙", "ếch"),
]

FRIENDS = [
    ("turtle", "거북이", "乌龟", "rùa"),
    ("owl", "부엉이", "猫头鹰", "cú"),
    ("squirrel", "다람쥐", "松鼠", "sóc"),
    ("deer", "사슴", "小鹿", "nai"),
    ("hedgehog", "고슴도치", "刺猬", "nhím"),
    ("bee", "꿀벌", "蜜蜂", "ong"),
    ("goose", "거위", "大鹅", "ngỗng"),
    ("sheep", "양", "绵羊", "cừu"),
    ("pig", "돼지", "小猪", "heo"),
    ("lion", "사자", "狮子", "sư tử"),
    ("giraffe", "기린", "长颈鹿", "hươu cao cổ"),
    ("hen", "암탉", "母鸡", "gà mái"),
]

ADJECTIVES = [
    ("kind", "친절한", "善良的", "tốt bụng"),
    ("wise", "똑똑한", "聪明的", "thông minh"),
    ("happy", "행복한", "快乐的", "vui vẻ"),
    ("brave", "용감한", "勇敢的", "dũng cảm"),
    ("gentle", "다정한", "温柔的", "hiền lành"),
    ("funny", "재미있는", "有趣的", "vui tính"),
    ("busy", "바쁜", "忙碌的", "chăm chỉ"),
    ("shy", "수줍은", "害羞的", "nhút nhát"),
]

# en, ko, ch, vn
PLACES = [
    ("forest", "숲", "森林", "khu rừng"),
    ("park", "공원", "公园", "công viên"),
    ("river", "강가", "河边", "bờ sông"),
    ("beach", "바닷가", "海边", "bãi biển"),
    ("garden", "정원", "花园", "khu vườn"),
    ("hill", "언덕", "山坡", "ngọn đồi"),
    ("farm", "농장", "农场", "nông trại"),
    ("lake", "호숫가", "湖边", "bờ hồ"),
    ("meadow", "들판", "草地", "đồng cỏ"),
]

# en (a, the), ko, ch (with measure word, bare), vn (one, the)
THINGS = [
    (("a red apple", "the red apple"), "빨간 사과", ("一个红苹果", "红苹果"), ("một quả táo đỏ", "quả táo đỏ")),
    (("a sweet cookie", "the sweet cookie"), "달콤한 쿠키", ("一块甜甜的饼干", "甜甜的饼干"),
     ("một chiếc bánh quy ngọt", "chiếc bánh quy ngọt")),
    (("a yellow banana", "the yellow banana"), "노란 바나나", ("一根黄黄的香蕉", "黄黄的香蕉"),
     ("một quả chuối vàng", "quả chuối vàng")),
    (("a big carrot", "the big carrot"), "커다란 당근", ("一根大胡萝卜", "大胡萝卜"), ("một củ cà rốt to", "củ cà rốt to")),
    (("a jar of honey", "the jar of honey"), "꿀 한 병", ("一罐蜂蜜", "蜂蜜"), ("một hũ mật ong", "hũ mật ong")),
    (("a little cake", "the little cake"), "작은 케이크", ("一块小蛋糕", "小蛋糕"), ("một chiếc bánh nhỏ", "chiếc bánh nhỏ")),
    (("a basket of berries", "the basket of berries"), "산딸기 한 바구니", ("一篮莓果", "莓果"),
     ("một giỏ dâu rừng", "giỏ dâu rừng")),
    (("a juicy pear", "the juicy pear"), "달콤한 배", ("一个多汁的梨", "多汁的梨"), ("một quả lê mọng nước", "quả lê mọng nước")),
]

# ---- story sentences: (en, ko, ch, vn) ----

OPENING = ("Once upon a time, there lived {Ha}.", "옛날 옛날에 {H|이} 살았어요.",
           "很久很久以前，有一只{H}。", "Ngày xửa ngày xưa, có một {H}.")

STORY = [
    ("One morning, {H} woke up early.", "어느 날 아침, {H|은} 일찍 일어났어요.",
     "一天早上，{H}很早就起床了。", "Một buổi sáng, {H} thức dậy thật sớm."),
    ("{H^} went outside.", "{H|은} 밖으로 나갔어요.", "{H}走到了外面。", "{H^} đi ra ngoài."),
    ("The sun was shining brightly.", "햇살이 밝게 빛나고 있었어요.", "太阳明亮地照耀着。",
     "Mặt trời chiếu sáng rực rỡ."),
    ("{H^} walked to the {P}.", "{H|은} {P|으로} 걸어갔어요.", "{H}走到了{P}。", "{H^} đi bộ đến {P}."),
    ("There, {H} met {F}.", "그곳에서 {H|은} {F|을} 만났어요.", "在那里，{H}遇见了{F}。",
     "Ở đó, {H} gặp {F}."),
    ("\u201cHello, my friend!\u201d said {F}.", "\u201c안녕, 친구야!\u201d {F|이} 말했어요.",
     "\u201c你好，我的朋友！\u201d{F}说。", "\u201cXin chào bạn!\u201d {F} nói."),
    ("They played together all day long.", "둘은 하루 종일 함께 놀았어요.", "他们一起玩了一整天。",
     "Hai bạn cùng nhau chơi suốt cả ngày."),
    ("{H^} found {T} under a tree.", "{H|은} 나무 아래에서 {T|을} 찾았어요.", "{H}在树下找到了{T}。",
     "{H^} tìm thấy {T} dưới gốc cây."),
    ("{H^} shared {Td} with {F}.", "{H|은} {T|을} {F|과} 나누어 먹었어요.", "{H}和{F}一起分享了{Td}。",
     "{H^} chia {Td} cho {F}."),
    ("\u201cThank you!\u201d said {F} with a big smile.", "\u201c고마워!\u201d {F|이} 활짝 웃으며 말했어요.",
     "\u201c谢谢你！\u201d{F}笑眯眯地说。", "\u201cCảm ơn bạn!\u201d {F} cười thật tươi."),
    ("Suddenly, it started to rain.", "갑자기 비가 내리기 시작했어요.", "突然，天下起雨来了。",
     "Bỗng nhiên, trời đổ mưa."),
    ("{H^} and {F} hid under a big leaf.", "{H|과} {F|은} 커다란 나뭇잎 아래에 숨었어요.",
     "{H}和{F}躲在一片大叶子下面。", "{H^} và {F} trốn dưới một chiếc lá to."),
    ("Soon the rain stopped.", "곧 비가 그쳤어요.", "很快，雨停了。", "Chẳng bao lâu, mưa tạnh."),
    ("A rainbow appeared in the sky.", "하늘에 무지개가 떴어요.", "天空中出现了一道彩虹。",
     "Một cầu vồng hiện ra trên bầu trời."),
    ("\u201cHow beautiful!\u201d said {H}.", "\u201c정말 예쁘다!\u201d {H|이} 말했어요.", "\u201c真漂亮啊！\u201d{H}说。",
     "\u201cĐẹp quá!\u201d {H} nói."),
    ("{H^} ran and played happily.", "{H|은} 신나게 뛰어놀았어요.", "{H}开心地跑来跑去。",
     "{H^} chạy nhảy vui đùa."),
    ("{H^} sang a happy song.", "{H|은} 신나는 노래를 불렀어요.", "{H}唱了一首快乐的歌。",
     "{H^} hát một bài hát vui vẻ."),
    ("{F^} danced to the song.", "{F|은} 노래에 맞춰 춤을 추었어요.", "{F}跟着歌声跳起了舞。",
     "{F^} nhảy múa theo bài hát."),
    ("Then {H} felt a little hungry.", "그러다가 {H|은} 배가 조금 고파졌어요.", "后来，{H}觉得有点儿饿了。",
     "Rồi {H} thấy hơi đói bụng."),
    ("{F^} helped {H} over a big rock.", "{F|은} {H|이} 큰 바위를 넘도록 도와주었어요.",
     "{F}帮助{H}爬过了一块大石头。", "{F^} giúp {H} leo qua một tảng đá lớn."),
    ("They looked at the clouds and laughed.", "둘은 구름을 보며 깔깔 웃었어요.", "他们看着白云，哈哈大笑。",
     "Hai bạn ngắm mây và cười vang."),
    ("\u201cLet's go to the {P}!\u201d said {H}.", "\u201c우리 {P}에 가자!\u201d {H|이} 말했어요.",
     "\u201c我们去{P}吧！\u201d{H}说。", "\u201cChúng mình đi đến {P} nhé!\u201d {H} nói."),
    ("The wind was soft and warm.", "바람이 부드럽고 따뜻했어요.", "风又轻又暖。",
     "Gió thổi nhẹ nhàng và ấm áp."),
    ("{H^} picked some flowers for Mom.", "{H|은} 엄마께 드릴 꽃을 땄어요.", "{H}给妈妈摘了一些花。",
     "{H^} hái vài bông hoa tặng mẹ."),
    ("{H^} counted the birds: one, two, three.", "{H|은} 새를 세었어요. 하나, 둘, 셋.",
     "{H}数小鸟：一只、两只、三只。", "{H^} đếm những chú chim: một, hai, ba."),
    ("The sun began to go down.", "해가 지기 시작했어요.", "太阳开始落山了。", "Mặt trời bắt đầu lặn."),  # 25
    ("\u201cSee you tomorrow!\u201d said {H}.", "\u201c내일 또 만나!\u201d {H|이} 말했어요.", "\u201c明天见！\u201d{H}说。",
     "\u201cHẹn gặp lại ngày mai!\u201d {H} nói."),
    ("{H^} went home happily.", "{H|은} 기쁜 마음으로 집에 돌아갔어요.", "{H}高高兴兴地回家了。",
     "{H^} vui vẻ trở về nhà."),
    ("That night, {H} slept well.", "그날 밤, {H|은} 푹 잠을 잤어요.", "那天晚上，{H}睡得很香。",
     "Đêm đó, {H} ngủ rất ngon."),
    ("{H^} was very happy.", "{H|은} 정말 행복했어요.", "{H}非常开心。", "{H^} cảm thấy rất hạnh phúc."),
]

# Episodes with a visitor ({V}, another animal each time) and a thing ({T}) of their own.
VISITS = [
    ("Along came {V}.", "그때 {V|이} 다가왔어요.", "这时，{V}走了过来。", "Rồi {V} đi tới."),
    ("\u201cCan I play too?\u201d asked {V}.", "\u201c나도 같이 놀아도 돼?\u201d {V|이} 물었어요.",
     "\u201c我也可以一起玩吗？\u201d{V}问。", "\u201cCho mình chơi với nhé?\u201d {V} hỏi."),
    ("{H^} and {V} played hide and seek.", "{H|과} {V|은} 숨바꼭질을 했어요.", "{H}和{V}玩起了捉迷藏。",
     "{H^} và {V} chơi trốn tìm."),
    ("{H^} gave {T} to {V}.", "{H|은} {V}에게 {T|을} 주었어요.", "{H}送给{V}{T}。", "{H^} tặng {V} {T}."),
    ("{V^} waved goodbye.", "{V|은} 손을 흔들며 인사했어요.", "{V}挥手说再见。", "{V^} vẫy tay chào tạm biệt."),
    ("{H^} and {V} raced to the {P}.", "{H|과} {V|은} {P|으로} 달리기 시합을 했어요.", "{H}和{V}赛跑到{P}。",
     "{H^} và {V} chạy đua đến {P}."),
    ("{H^} and {V} became friends.", "{H|과} {V|은} 친구가 되었어요.", "{H}和{V}成了好朋友。",
     "{H^} và {V} trở thành bạn bè."),
    ("{V^} smiled at {H}.", "{V|은} {H}에게 방긋 웃었어요.", "{V}对{H}笑了笑。", "{V^} mỉm cười với {H}."),
    ("{V^} told a funny story.", "{V|은} 재미있는 이야기를 들려주었어요.", "{V}讲了一个有趣的故事。",
     "{V^} kể một câu chuyện vui."),
]

RETELL = [
    ("Let's tell the story again.", "이야기를 다시 떠올려 봐요.", "我们再来讲一讲这个故事吧。",
     "Chúng mình cùng kể lại câu chuyện nhé."),
    ("Tap each picture to hear it.", "그림을 하나씩 눌러 들어 봐요.", "点一点每张图片，听一听吧。",
     "Hãy chạm vào từng bức tranh để nghe nhé."),
    # shown from the start, so it reads before the pictures are tapped as well as after
    ("Now it's your turn!", "이제 네 차례예요!", "现在轮到你了！", "Giờ đến lượt bạn!"),
]

# Short sentences for frames too small for the story's own, the longest first; each stands
# in a book at most twice, so a book has many. One of a single word stands alone only in a
# frame about its size (textdata.lonely).
SHORT = [
    ("They clapped their hands.", "둘은 손뼉을 쳤어요.", "他们拍了拍手。", "Hai bạn vỗ tay."),
    ("They looked around.", "둘은 주위를 둘러보았어요.", "他们四处看看。", "Hai bạn nhìn quanh."),
    ("{F^} smiled too.", "{F}도 웃었어요.", "{F}也笑了。", "{F^} cũng cười."),
    ("They ran and ran.", "둘은 달리고 또 달렸어요.", "他们跑呀跑。", "Hai bạn chạy mãi."),
    ("They had a rest.", "둘은 잠시 쉬었어요.", "他们休息了一会儿。", "Hai bạn nghỉ một lát."),
    ("They took a walk.", "둘은 산책했어요.", "他们去散步。", "Hai bạn đi dạo."),
    ("They said hello.", "둘은 인사했어요.", "他们打了招呼。", "Hai bạn chào nhau."),
    ("They held hands.", "둘은 손을 잡았어요.", "他们手拉着手。", "Hai bạn nắm tay nhau."),
    ("All was quiet.", "사방이 조용했어요.", "四周静悄悄的。", "Mọi thứ yên tĩnh."),
    ("They felt glad.", "둘은 기뻤어요.", "他们很高兴。", "Hai bạn thấy vui."),
    ("Off they went.", "둘은 길을 떠났어요.", "他们出发了。", "Hai bạn lên đường."),
    ("It was fun.", "정말 재미있었어요.", "真好玩。", "Thật là vui."),
    ("What a day!", "정말 멋진 날이에요!", "多美好的一天！", "Một ngày thật vui!"),
    ("{H^} smiled.", "{H|은} 웃었어요.", "{H}笑了。", "{H^} mỉm cười."),
    ("They laughed.", "둘은 웃었어요.", "他们笑了。", "Hai bạn cười vang."),
    ("Birds sang.", "새들이 노래했어요.", "小鸟唱歌。", "Chim hót."),
    ("Look at that!", "저것 좀 봐!", "快看那个！", "Nhìn kìa!"),
    ("Ha, ha, ha!", "하하하!", "哈哈哈！", "Ha ha ha!"),
    ("So happy!", "정말 기뻐!", "真开心！", "Vui quá đi!"),
    ("How nice!", "참 좋다!", "真好呀！", "Thật tuyệt!"),
    ("Oh, wow!", "우와!", "哇，真棒！", "Ồ, tuyệt quá!"),
    ("Oh, look!", "어, 저기 봐!", "咦，快看！", "Ồ, nhìn kìa!"),
    ("Hi there!", "안녕, 친구!", "你好呀！", "Chào bạn!"),
    ("What fun!", "정말 재미있어요!", "真好玩！", "Vui quá!"),
    ("Let's go!", "가자!", "走吧！", "Đi thôi!"),
    ("Come on!", "어서 와!", "快来！", "Lại đây!"),
    ("Hop, hop!", "깡충깡충!", "蹦蹦跳！", "Nhảy nào!"),
    ("Hello!", "안녕!", "你好！", "Xin chào!"),
    ("Ha, ha!", "하하!", "哈哈！", "Ha ha!"),
    ("Oh my!", "어머나!", "天哪！", "Ôi chao!"),
    ("Yes!", "응!", "好！", "Vâng!"),
    ("Hooray!", "야호!", "好耶！", "Hoan hô!"),
    ("Wow!", "와!", "哇！", "Ồ!"),
    ("Oh!", "오!", "哦！", "Ồ!"),
]
# Short sentences of the night's page (the hero asleep at home)
NIGHT_SHORT = [
    ("All was quiet.", "사방이 조용했어요.", "四周静悄悄的。", "Mọi thứ yên tĩnh."),
    ("Sweet dreams!", "좋은 꿈 꿔!", "做个好梦！", "Mơ đẹp nhé!"),
    ("Night, night!", "잘 자, 잘 자!", "晚安，晚安！", "Ngủ ngon nha!"),
    ("Sleep tight!", "푹 자!", "睡个好觉！", "Ngủ thật say!"),
    ("Good night!", "잘 자!", "晚安！", "Ngủ ngon nhé!"),
    ("Hush!", "쉿, 조용!", "安静！", "Khẽ thôi!"),
    ("Shh!", "쉿!", "嘘！", "Suỵt!"),
]
RETELL_SHORT = [
    ("Let's retell!", "다시 말해 봐요!", "再讲一讲吧！", "Kể lại nhé!"),
    ("Tap a picture.", "그림을 눌러요.", "点一点图片。", "Chạm vào tranh."),
    ("Your turn!", "네 차례!", "轮到你！", "Lượt bạn!"),
    ("Yes!", "네!", "好！", "Đúng!"),
]

# Level-1 books: short sentences about one animal ({A}) and a colour ({C}).
LEVEL_ONE_ANIMALS = [
    ("cat", "고양이", "小猫", "mèo"),
    ("dog", "강아지", "小狗", "chó"),
    ("duck", "오리", "小鸭子", "vịt"),
    ("fish", "물고기", "小鱼", "cá"),
    ("bird", "새", "小鸟", "chim"),
    ("frog", "개구리", "青蛙", "ếch"),
    ("pig", "돼지", "小猪", "heo"),
]
COLOURS = [
    ("red", "빨간색", "红色", "đỏ"),
    ("blue", "파란색", "蓝色", "xanh dương"),
    ("yellow", "노란색", "黄色", "vàng"),
    ("green", "초록색", "绿色", "xanh lá"),
    ("pink", "분홍색", "粉红色", "hồng"),
]
LEVEL_ONE = [
    ("I see a {A}.", "나는 {A|을} 봐요.", "我看见一只{A}。", "Tôi thấy một con {A}."),
    ("The {A} is {C}.", "{A|은} {C}이에요.", "{A}是{C}的。", "Con {A} màu {C}."),
    ("The {A} can jump.", "{A|은} 뛸 수 있어요.", "{A}会跳。", "Con {A} biết nhảy."),
    ("I like the {A}.", "나는 {A|이} 좋아요.", "我喜欢{A}。", "Tôi thích con {A}."),
    ("Hello, {A}!", "안녕, {A}!", "你好，{A}！", "Chào bạn {A}!"),
    ("The {A} is happy.", "{A|은} 기뻐요.", "{A}很开心。", "Con {A} rất vui."),
    ("Look at the {A}.", "{A|을} 보세요.", "看那只{A}。", "Hãy nhìn con {A} kìa."),
    ("The {A} has a hat.", "{A}에게 모자가 있어요.", "{A}有一顶帽子。", "Con {A} có một cái mũ."),
]
LEVEL_ONE_TITLES = ["I Can See", "Hello, Friends!", "Big and Happy", "Look at Me!"]

# ---- cover texts ----

FRONT = {
    "about": ("A story about {H} and {F}.", "{H|과} {F}의 이야기예요.", "这是一个关于{H}和{F}的故事。",
              "Đây là câu chuyện về {H} và {F}."),
    "hint": ("Read it, listen to it, and tell it again!", "읽고, 듣고, 다시 이야기해 보세요!",
             "读一读，听一听，再讲一讲吧！", "Hãy đọc, nghe và kể lại câu chuyện nhé!"),
    "words": ("Words in this story", "이 이야기에 나오는 낱말", "故事里的词语", "Từ ngữ trong câu chuyện"),
}
END = {
    "end": ("The End", "끝", "完", "Hết"),
    "thanks": ("Thank you for reading!", "읽어 주셔서 고마워요!", "谢谢你的阅读！", "Cảm ơn bạn đã đọc truyện!"),
    "short": ("The story in short", "줄거리", "故事简介", "Tóm tắt câu chuyện"),
    "questions": ("Questions", "생각해 보아요", "想一想", "Câu hỏi"),
    "who": ("Who did {H} meet?", "{H|은} 누구를 만났나요?", "{H}遇见了谁？", "{H^} đã gặp ai?"),
    "best": ("What did you like best?", "어떤 장면이 가장 좋았나요?", "你最喜欢哪一部分？", "Bạn thích đoạn nào nhất?"),
}


# ---- filling templates ----

def _has_final(word):
    ch = word.rstrip()[-1]
    if "\uac00" <= ch <= "\ud7a3":
        return (ord(ch) - 0xAC00) % 28
    return 0


def korean_particle(word, particle):
    final = _has_final(word)
    pairs = {"이": ("이", "가"), "은": ("은", "는"), "을": ("을", "를"), "과": ("과", "와")}
    if particle == "으로":
        return "로" if final in (0, 8) else "으로"  # no final consonant, or ㄹ
    with_final, without = pairs[particle]
    return with_final if final else without


def _cap(s):
    return s[:1].upper() + s[1:]


_SLOT = re.compile(r"\{(\w+)(\^?)(?:\|(\w+))?\}")


def fill(template, slots, lang):
    def sub(m):
        key, cap, particle = m.group(1), m.group(2), m.group(3)
        value = slots[key]
        if particle:
            value += korean_particle(value, particle) if lang == "ko" else ""
        return _cap(value) if cap else value
    return _SLOT.sub(sub, template)


def _lang_index(lang):
    return model.LANGS.index(lang)


class Book:
    """The words of one book: title, hero, friend, and the slots of its sentences."""

    def __init__(self, book):
        self.book = book
        i = book - 1
        self.level_one = book in model.LEVEL_ONE
        if self.level_one:
            self.titles = {lang: LEVEL_ONE_TITLES[book - 37] for lang in model.LANGS}
            return
        hero = HEROES[i % 12]
        friend = FRIENDS[(i + i // 12) % 12]
        adj = ADJECTIVES[(i * 3) % 8]
        self.hero = {
            "en": "the little " + hero[0], "ko": "아기 " + hero[1], "ch": "小" + hero[2],
            "vn": "chú " + hero[3] + " nhỏ",
        }
        self.hero_a = "a little " + hero[0]
        self.friend = {
            "en": "the %s %s" % (adj[0], friend[0]), "ko": "%s %s" % (adj[1], friend[1]),
            "ch": adj[2] + friend[2], "vn": "bạn %s %s" % (friend[3], adj[3]),
        }
        self.nouns = {"hero": hero, "friend": friend}
        self.visitors = [a for a in HEROES + FRIENDS if a[0] not in (hero[0], friend[0])]
        self.titles = {
            "en": "The Little %s and the %s %s" % (_cap(hero[0]), _cap(adj[0]), _cap(friend[0])),
            "ko": "%s%s %s" % (self.hero["ko"], korean_particle(self.hero["ko"], "과"), self.friend["ko"]),
            "ch": "%s和%s" % (self.hero["ch"], self.friend["ch"]),
            "vn": "%s và %s" % (_cap(self.hero["vn"]), self.friend["vn"]),
        }

    def slots(self, lang, k, episode=0):
        """Slot values on page k of the book: one place per page; a thing and a visitor per
        episode of the story (episode 0: the book's own thing)."""
        li = _lang_index(lang)
        place = PLACES[(self.book + k) % len(PLACES)]
        thing = THINGS[(self.book * 3 + episode) % len(THINGS)][li]
        visitor = self.visitor(episode)[li]
        s = {"H": self.hero[lang], "F": self.friend[lang], "Ha": self.hero_a, "P": place[li],
             "V": {"en": "the " + visitor, "vn": "bạn " + visitor}.get(lang, visitor)}
        # English, Chinese and Vietnamese say "a thing" and "the thing" differently; Korean does not
        s["T"], s["Td"] = (thing, thing) if lang == "ko" else thing
        return s

    def visitor(self, episode):
        """The names (en, ko, ch, vn) of the visitor of an episode."""
        return self.visitors[(self.book + episode * 5) % len(self.visitors)]

    def sentence(self, template, k, episode=0):
        return {lang: fill(template[_lang_index(lang)], self.slots(lang, k, episode), lang) for lang in model.LANGS}

    def level_one_sentence(self, template, n):
        animal = LEVEL_ONE_ANIMALS[(self.book + n) % len(LEVEL_ONE_ANIMALS)]
        colour = COLOURS[(self.book * 2 + n) % len(COLOURS)]
        out = {}
        for lang in model.LANGS:
            li = _lang_index(lang)
            out[lang] = fill(template[li], {"A": animal[li], "C": colour[li]}, lang)
        return out


# Story templates (indexes into STORY, "v<n>" into VISITS) in the order a story uses them:
# the beginning, episodes of the middle (kept in order, shuffled among themselves), and the end.
BEGINNING = [[0, 1], [3, 4, 5], [2, 22]]
MIDDLE = [[6], [7, 8, 9], [10, 11, 12, 13, 14], [15], [16, 17], [18], [19], [20], [21], [23], [24],
          ["v0", "v1", "v2", "v4"], ["v0", "v3", "v4"], ["v0", "v5", "v6", "v4"], ["v0", "v7", "v8", "v4"]]
ENDING = [[25, 26]]

# The last story page: the hero at home, asleep at night ("n<i>" into NIGHT_EXTRA), each
# page of n sentences taking the first n of NIGHT_KEPT in the order of NIGHT_ORDER.
NIGHT_EXTRA = [
    ("The moon came up.", "달이 떴어요.", "月亮升起来了。", "Mặt trăng đã lên."),
    ("\u201cGood night!\u201d said {H}.", "\u201c잘 자!\u201d {H|이} 말했어요.", "\u201c晚安！\u201d{H}说。",
     "\u201cChúc ngủ ngon!\u201d {H} nói."),
    ("The stars twinkled in the sky.", "하늘에서 별이 반짝였어요.", "天上的星星一闪一闪。",
     "Những ngôi sao lấp lánh trên bầu trời."),
]
NIGHT_ORDER = [27, "n0", "n1", 28, "n2", 29]
NIGHT_KEPT = [28, 27, 29, "n1", "n0", "n2"]


def night_plan(n):
    """The templates of the night's page of n sentences (at most len(NIGHT_ORDER))."""
    kept = NIGHT_KEPT[:n]
    return [t for t in NIGHT_ORDER if t in kept]


def _template(t):
    if isinstance(t, str):
        return (NIGHT_EXTRA if t[0] == "n" else VISITS)[int(t[1:])]
    return STORY[t]


def story_plan(book, total):
    """(template, episode) of a book's `total` story sentences after the opening one; each
    round of the middle's episodes is shuffled anew, and every episode has its own number."""
    rng = random.Random(book)
    end = min(len(ENDING[0]), max(1, round(total * 0.1)))
    opening = [t for u in BEGINNING for t in u]
    begin = min(total - end, max(5, round(total * 0.25)), len(opening))
    middle = []
    episode = 0
    while len(middle) < total - begin - end:
        units = list(MIDDLE)
        rng.shuffle(units)
        for unit in units:
            episode += 1
            middle += [(t, episode) for t in unit]
    plan = [(t, 0) for t in opening[:begin]] + middle[:total - begin - end] + \
        [(t, episode + 1) for t in ENDING[0][len(ENDING[0]) - end:]]
    return plan[:total]


# The most characters a page's sentences name, the hero and the friend among them: other
# visitors come along on pages of their own.
MOST_CHARACTERS = 6
COME_ALONG, GOODBYE = VISITS[0], VISITS[4]


class PageCast:
    """The visitors a page's sentences name so far, those of them who waved goodbye, and the
    templates the page used."""

    def __init__(self):
        self.visitors, self.gone, self.templates = set(), set(), set()

    def allows(self, template, visitor):
        """Whether a sentence of the template about the visitor may follow on the page: no one
        comes along who is here already, no one who waved goodbye does anything more, and no
        visitor comes beyond the page's characters."""
        if "{V" not in template[0]:
            return True
        if visitor in self.gone or (template == COME_ALONG and visitor in self.visitors):
            return False
        return visitor in self.visitors or len(self.visitors) + 2 < MOST_CHARACTERS

    def brings(self, template, visitor):
        """Whether a sentence of the template about the visitor brings someone new to the page."""
        return "{V" in template[0] and visitor not in self.visitors

    def add(self, template, visitor):
        self.templates.add(template)
        if "{V" in template[0]:
            self.visitors.add(visitor)
            if template == GOODBYE:
                self.gone.add(visitor)


def story_sentences(book, counts):
    """Sentences of a book's story pages: {k: [ {lang: text}, ... ]} for counts {k: n}.

    A sentence that already stands in the book, or that its page's cast does not allow
    (`PageCast`), gives way to the next middle template that makes a new one the page allows,
    so that no sentence stands twice where the templates allow."""
    b = Book(book)
    total = sum(counts.values())
    pages_of = [k for k in sorted(counts) for _ in range(counts[k])]
    sentences = []
    if b.level_one:
        rng = random.Random(book)
        order = list(range(len(LEVEL_ONE)))
        rng.shuffle(order)
        sentences = [b.level_one_sentence(LEVEL_ONE[order[n % len(order)]], n) for n in range(total)]
    else:
        spare = [t for unit in MIDDLE for t in unit]
        seen = set()
        # the last story page is the night's: the hero goes home and sleeps
        night = night_plan(counts[max(counts)]) if len(counts) > 1 else []
        plan = [(None, 0)] + story_plan(book, max(0, total - 1 - len(night)))
        plan += [(t, plan[-1][1] + 1) for t in night]
        casts = collections.defaultdict(PageCast)
        for n, (t, episode) in enumerate(plan[:total]):
            k = pages_of[n]
            planned = (OPENING if t is None else _template(t), episode)
            # in its place: another template of the same episode (its visitor and thing), else of a later one
            others = [(spare[(n + i) % len(spare)], episode) for i in range(len(spare))]
            others += [(spare[(n + i) % len(spare)], episode + 1 + i) for i in range(len(spare))]
            # the planned one first, then those that bring no one new to the page, of templates it has not used
            others = sorted([(_template(o), at) for o, at in others],
                            key=lambda c: (casts[k].brings(c[0], b.visitor(c[1])[0]), c[0] in casts[k].templates))
            allowed = [c for c in [planned] + others if casts[k].allows(c[0], b.visitor(c[1])[0])]
            for template, at in allowed:
                made = b.sentence(template, k, at)
                if made["en"] not in seen:
                    break
            else:
                template, at = allowed[0] if allowed else planned
                made = b.sentence(template, k, at)
            casts[k].add(template, b.visitor(at)[0])
            seen.add(made["en"])
            sentences.append(made)
    out, n = {}, 0
    for k in sorted(counts):
        out[k] = sentences[n:n + counts[k]]
        n += counts[k]
    return out


def retell_sentences():
    return [{lang: t[_lang_index(lang)] for lang in model.LANGS} for t in RETELL]


def short_sentences(book, k, retell=False, night=False, together=True):
    """Short sentences that stand in for ones too long for a small frame (page k of the book):
    on the night's page quiet ones; before the hero meets anyone, none that tells of two."""
    if retell:
        return [{lang: t[_lang_index(lang)] for lang in model.LANGS} for t in RETELL_SHORT]
    b = Book(book)
    if night:
        return [b.sentence(t, k) for t in NIGHT_SHORT]
    return [b.sentence(t, k) for t in SHORT if together or not re.search(r"\bthey\b|\{F", t[0], re.I)]


# Phrases a line does not break, besides the book's names and things.
SET_PHRASES = {"en": ["ran and played", "hide and seek", "one, two, three", "a big smile", "for Mom", "a funny story",
                      "a happy song"],
               "ko": ["숨바꼭질을 했어요"], "ch": [], "vn": ["chạy nhảy", "trốn tìm", "câu chuyện", "bài hát"]}


def phrases(book):
    """{lang: phrases} no line of the book breaks inside: its characters' names ("the little
    fox", "the wise bee"), its visitors' and things' names, and a few set phrases."""
    b = Book(book)
    out = {}
    for lang in model.LANGS:
        li = _lang_index(lang)
        if b.level_one:
            names = [a[li] for a in LEVEL_ONE_ANIMALS] + [c[li] for c in COLOURS]
        else:
            names = [b.hero[lang], b.friend[lang]]
            names += [{"en": "the " + v[li], "vn": "bạn " + v[li]}.get(lang, v[li]) for v in b.visitors]
            for thing in THINGS:
                names += [thing[li]] if lang == "ko" else list(thing[li])
        out[lang] = sorted({n for n in names + SET_PHRASES[lang] if len(n) > 1}, key=len, reverse=True)
    return out


def tells_of_two(sentence_en, book):
    """Whether an English sentence of the book names the friend or tells of two ("They")."""
    b = Book(book)
    return b.level_one or bool(re.search(r"\b(they|together|along came|and the|%s)\b" % b.nouns["friend"][0],
                                         sentence_en.lower()))


def cover_texts(book, story):
    """Front and end texts: ({lang: [entry]}, {lang: [entry]}); story is story_sentences()."""
    b = Book(book)
    front, end = {}, {}
    # the story in short: the first sentence of each page that tells something, each once
    summary = []
    for k in sorted(story):
        told = [s for s in story[k] if len(s["en"].split()) >= 4 and s not in summary]
        if told:
            summary.append(told[0])
    for lang in model.LANGS:
        li = _lang_index(lang)
        slots = b.slots(lang, 3)
        words = [b.hero[lang], b.friend[lang], slots["Td"]]
        for k in sorted(story):
            words.append(b.slots(lang, k)["P"])
        seen = []
        for w in words:
            if w not in seen:
                seen.append(w)
        front[lang] = ([{"text": b.titles[lang], "style": "title"},
                        {"text": fill(FRONT["about"][li], slots, lang)},
                        {"text": FRONT["hint"][li]},
                        {"text": FRONT["words"][li], "style": "title"}]
                       + [{"text": w} for w in seen])
        end[lang] = ([{"text": END["end"][li], "style": "title"},
                      {"text": END["thanks"][li]},
                      {"text": END["short"][li], "style": "title"}]
                     + [{"text": s[lang]} for s in summary]
                     + [{"text": END["questions"][li], "style": "title"},
                        {"text": fill(END["who"][li], slots, lang)},
                        {"text": END["best"][li]}])
    return front, end
