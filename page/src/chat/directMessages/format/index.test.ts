import { expect, test } from "vitest";
import { storedDmHistory } from "../../../core/store/socialSlice";
import { SCRUBBED_DM_CONTENT } from "./dmPayload";
import "./index";
import { ANA, BO, del, edit, msg, refOf } from "./testEntries";

test("importing the module makes the store cache cleaned entries", () => {
  const stored = storedDmHistory([msg(1, ANA, "secret"), edit(2, ANA, 1, "more", 5), del(3, ANA, 1), msg(4, BO, "kept")]);
  expect(stored.map((entry) => entry.content)).toEqual([
    `lm1:{"t":"msg","body":"","from":"${ANA}"}`,
    SCRUBBED_DM_CONTENT,
    `lm1:{"t":"del","ref":"${refOf(1)}","at":3,"from":"${ANA}"}`,
    `lm1:{"t":"msg","body":"kept","from":"${BO}"}`,
  ]);
});
